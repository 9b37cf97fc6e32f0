#include "fetch/git_pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <iterator>
#include <set>
#include <sstream>

#include "base/sha1.h"
#include "base/text.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;

// A repository made by git, its history written so that its pack holds
// deltas: one file changed a little in each commit.
struct Repository {
  TempDir dir;
  Repository() {
    std::string script =
        "set -e; git init -q -b main . && git config user.email t@e && git config user.name t\n"
        "for i in 1 2 3 4 5 6; do\n"
        "  seq 1 400 | sed \"s/^/line $i /\" > a.css; seq 1 $((i * 50)) > b.txt\n"
        "  mkdir -p sub/deep; echo $i > sub/deep/c; git add -A; git commit -q -m c$i\n"
        "done\n";
    RunResult r = RunShell(script, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // A pack of every object, made by git pack-objects with `options`.
  std::string pack(const std::string& options) {
    RunResult r = RunShell("rm -f p.pack p.idx && git rev-list --objects --all | cut -d' ' -f1 | git pack-objects -q " +
                               options + " --stdout > p.pack && git index-pack -o p.idx p.pack"
                               " >/dev/null && git verify-pack -v p.idx",
                           dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    verified = r.out;
    return ReadTextFile(dir.path() + "/p.pack");
  }
  std::string git(const std::string& args) { return RunShell("git " + args, dir.path()).out; }
  std::string verified;  // git verify-pack's listing of the pack
};

TEST(GitPack, ReadsWhatGitPacks) {
  if (!CanRunPrograms()) {
    GTEST_SKIP() << "makes its repository with git and bash, which the unit tests run on POSIX "
                    "systems only";
  }
  Repository repo;
  std::set<std::string> expected;
  for (const std::string& line : Split(repo.git("rev-list --objects --all"), "\n")) {
    if (!line.empty()) expected.insert(line.substr(0, 40));
  }
  // By offset, as git fetches ask; by name, as older servers send.
  for (const std::string options : {"--delta-base-offset", ""}) {
    std::string pack = repo.pack(options);
    // The pack does hold deltas (git verify-pack lists their depth and base).
    int deltas = 0;
    for (const std::string& line : Split(repo.verified, "\n")) {
      std::istringstream words(line);
      std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
      if (w.size() == 7 && w[6].size() == 40) ++deltas;
    }
    EXPECT_GT(deltas, 0) << repo.verified;
    auto objects = ReadPack(pack);
    ASSERT_TRUE(objects.ok()) << options << ": " << objects.error().text();
    std::set<std::string> ids;
    for (const auto& [id, object] : *objects) {
      ids.insert(id);
      EXPECT_EQ(GitObjectId(object), id);
    }
    EXPECT_EQ(ids, expected) << options;
    std::string blob = repo.git("rev-parse HEAD~2:a.css").substr(0, 40);
    ASSERT_TRUE(objects->contains(blob));
    EXPECT_EQ(objects->at(blob).data, repo.git("show HEAD~2:a.css"));
    EXPECT_EQ(objects->at(blob).type, GitObjectType::Blob);
    std::string commit = repo.git("rev-parse HEAD").substr(0, 40);
    EXPECT_EQ(objects->at(commit).type, GitObjectType::Commit);
    EXPECT_EQ(objects->at(commit).data, repo.git("cat-file commit HEAD"));
  }
}

// Hand-made packs: the header, the entries, the checksum.
std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::string packOf(const std::vector<std::string>& entries, uint32_t count) {
  std::string p = "PACK" + be32(2) + be32(count);
  for (const std::string& e : entries) p += e;
  Sha1Digest sum = Sha1(p);
  return p + std::string(reinterpret_cast<const char*>(sum.data()), sum.size());
}
std::string packOf(const std::vector<std::string>& entries) {
  return packOf(entries, static_cast<uint32_t>(entries.size()));
}
std::string deflated(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size,
           reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(size);
  return out;
}
// An entry's header: its type and declared size.
std::string header(int type, uint64_t size) {
  std::string h(1, static_cast<char>((type << 4) | (size & 15)));
  size >>= 4;
  while (size) {
    h.back() = static_cast<char>(h.back() | 0x80);
    h += static_cast<char>(size & 0x7f);
    size >>= 7;
  }
  return h;
}
std::string entry(int type, const std::string& data) {
  return header(type, data.size()) + deflated(data);
}
// An OFS_DELTA `back` bytes before itself (below 128).
std::string ofsDelta(uint8_t back, const std::string& delta) {
  return header(6, delta.size()) + std::string(1, static_cast<char>(back)) + deflated(delta);
}
std::string refDelta(const std::string& baseId, const std::string& delta) {
  std::string raw;
  for (size_t i = 0; i < 40; i += 2) raw += static_cast<char>(std::stoi(baseId.substr(i, 2), nullptr, 16));
  return header(7, delta.size()) + raw + deflated(delta);
}
// A delta from `from` bytes to `to` bytes (both below 128) with the instructions.
std::string delta(int from, int to, const std::string& ops) {
  return std::string(1, static_cast<char>(from)) + std::string(1, static_cast<char>(to)) + ops;
}

TEST(GitPack, HandMadeDeltas) {
  std::string base = entry(3, "hello world");
  // Copy 5 bytes from 6 ("world"), then insert "!".
  std::string d1 = ofsDelta(static_cast<uint8_t>(base.size()),
                            delta(11, 6, std::string("\x91\x06\x05", 3) + "\x01!"));
  std::string baseId = GitObjectId({GitObjectType::Blob, "hello world"});
  std::string d2 = refDelta(baseId, delta(11, 2, "\x02hi"));
  auto objects = ReadPack(packOf({base, d1, d2}));
  ASSERT_TRUE(objects.ok()) << objects.error().text();
  EXPECT_EQ(objects->size(), 3u);
  EXPECT_EQ(objects->at(GitObjectId({GitObjectType::Blob, "world!"})).data, "world!");
  EXPECT_EQ(objects->at(GitObjectId({GitObjectType::Blob, "hi"})).data, "hi");
}

TEST(GitPack, HostilePacks) {
  std::string base = entry(3, "hello world");
  std::string copyTooFar = std::string("\x91\x06\x20", 3);  // 32 bytes from 6
  std::string unknownId(40, 'e');
  PackLimits small{.maxObjects = 4, .maxObjectBytes = 1000, .maxTotalBytes = 3000,
                   .maxDeltaChain = 2};
  std::string valid = packOf({base});
  std::string flipped = valid;
  flipped[14] ^= 1;
  std::string d1 = ofsDelta(static_cast<uint8_t>(base.size()), delta(11, 1, "\x01" "a"));
  std::string d2 = ofsDelta(static_cast<uint8_t>(d1.size()), delta(1, 1, "\x01" "b"));
  std::string d3 = ofsDelta(static_cast<uint8_t>(d2.size()), delta(1, 1, "\x01" "c"));
  std::string chain = packOf({base, d1, d2, d3});
  struct {
    std::string name, pack, error;
  } cases[] = {
      {"not a pack", "hello", "not a Git pack"},
      {"another version", "PACK" + be32(9) + be32(0) + std::string(20, '\0'),
       "a Git pack of the unknown version 9"},
      {"a damaged byte", flipped, "the pack's checksum does not match: it is damaged or cut short"},
      {"cut short", valid.substr(0, valid.size() - 3),
       "the pack's checksum does not match: it is damaged or cut short"},
      {"fewer objects than counted", packOf({base}, 2), "the pack is cut short"},
      {"more than counted", packOf({base, base}, 1), "the pack holds more than its objects"},
      {"too many objects", packOf({}, 5), "a pack of 5 objects holds more than the limit of 4"},
      {"a huge declared size", packOf({header(3, uint64_t{1} << 40) + deflated("x")}),
       "in the object at 12: an object of 1099511627776 bytes is larger than the limit of 1000"},
      {"more than declared", packOf({header(3, 3) + deflated("hello")}),
       "in the object at 12: an object holds more than the 3 bytes it declares"},
      {"less than declared", packOf({header(3, 10) + deflated("hello")}),
       "in the object at 12: an object holds 5 bytes, not the 10 it declares"},
      {"a damaged stream", packOf({header(3, 5) + "garbage!garbage!"}),
       "in the object at 12: an object's zlib stream is damaged"},
      {"a stream cut short", packOf({header(3, 5) + deflated("hello").substr(0, 4)}),
       "in the object at 12: the pack is cut short inside an object"},
      {"an unknown type", packOf({entry(5, "x")}), "an object at 12 has the unknown type 5"},
      {"a base before the pack", packOf({ofsDelta(20, delta(1, 1, "\x01" "a"))}),
       "a delta at 12 refers to a base outside the pack"},
      {"a base between objects", packOf({base, ofsDelta(3, delta(1, 1, "\x01" "a"))}),
       "a delta at " + std::to_string(12 + base.size()) + " refers to no object of the pack"},
      {"a base the pack lacks", packOf({refDelta(unknownId, delta(1, 1, "\x01" "a"))}),
       "a delta refers to the object " + unknownId + ", which the pack does not hold"},
      {"two deltas on each other",
       packOf({refDelta(GitObjectId({GitObjectType::Blob, "b"}), delta(1, 1, "\x01" "a")),
               refDelta(GitObjectId({GitObjectType::Blob, "a"}), delta(1, 1, "\x01" "b"))}),
       "a delta refers to the object " + GitObjectId({GitObjectType::Blob, "b"}) +
           ", which the pack does not hold"},
      {"a chain too long", chain, "a chain of deltas is longer than the limit of 2"},
      {"a copy past the base",
       packOf({base, ofsDelta(static_cast<uint8_t>(base.size()), delta(11, 32, copyTooFar))}),
       "in the object at " + std::to_string(12 + base.size()) +
           ": a delta copies from past its base's end"},
      {"a delta for another base",
       packOf({base, ofsDelta(static_cast<uint8_t>(base.size()), delta(5, 1, "\x01" "a"))}),
       "in the object at " + std::to_string(12 + base.size()) +
           ": a delta for 5 bytes is applied to 11"},
      {"a delta that makes more",
       packOf({base, ofsDelta(static_cast<uint8_t>(base.size()), delta(11, 1, "\x02" "ab"))}),
       "in the object at " + std::to_string(12 + base.size()) +
           ": a delta makes more than it declares"},
      {"the reserved instruction",
       packOf({base, ofsDelta(static_cast<uint8_t>(base.size()), delta(11, 1, std::string(1, '\0')))}),
       "in the object at " + std::to_string(12 + base.size()) +
           ": a delta holds the reserved instruction 0"},
      {"too much in all",
       packOf({entry(3, std::string(1000, 'a')), entry(3, std::string(1000, 'b')),
               entry(3, std::string(1000, 'c')), entry(3, std::string(1000, 'd'))}),
       "the pack unpacks to more than the limit of 3000 bytes"},
  };
  for (const auto& c : cases) {
    auto objects = ReadPack(c.pack, small);
    ASSERT_FALSE(objects.ok()) << c.name;
    EXPECT_EQ(objects.error().text(), c.error) << c.name;
  }
}

// A size as a delta writes it (7 bits a byte, least significant first).
std::string deltaVarint(uint64_t n) {
  std::string out;
  do {
    uint8_t b = n & 0x7f;
    n >>= 7;
    out += static_cast<char>(n ? b | 0x80 : b);
  } while (n);
  return out;
}

// Packs far smaller than what they claim to unpack to: zeros that inflate a
// thousandfold, and deltas that copy the same 64 KiB again and again. Each
// is refused from the sizes declared, before it is inflated or applied,
// well below the limit in all.
TEST(GitPack, BombsAreRefusedFromTheirDeclaredSizes) {
  std::vector<std::string> zeros;
  for (int i = 0; i < 48; ++i)
    zeros.push_back(entry(3, std::string(1 << 20, static_cast<char>(i))));
  const std::string zlibBomb = packOf(zeros);

  const std::string base(1 << 16, 'x');
  const std::string baseId = GitObjectId({GitObjectType::Blob, base});
  // Copy 0x10000 bytes from 0 (no offset or size bytes), 256 times: 16 MiB.
  // Each delta then adds a byte of its own, so that each makes another object.
  const std::string copies =
      deltaVarint(base.size()) + deltaVarint((16 << 20) + 1) + std::string(256, '\x80') + "\x01";
  std::vector<std::string> deltas = {entry(3, base)};
  for (char own : {'a', 'b', 'c', 'd'}) deltas.push_back(refDelta(baseId, copies + own));
  const std::string deltaBomb = packOf(deltas);

  for (const std::string* pack : {&zlibBomb, &deltaBomb}) {
    ASSERT_LT(pack->size(), 200u * 1024);
    auto objects = ReadPack(*pack);
    ASSERT_FALSE(objects.ok());
    EXPECT_EQ(objects.error().text(),
              "the pack unpacks to more than the limit of " + std::to_string(32 << 20) + " bytes");
  }
}

}  // namespace
}  // namespace velum
