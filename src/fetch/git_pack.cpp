#include "fetch/git_pack.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/format.h"
#include "base/sha1.h"

namespace velum {

namespace {

constexpr int kOfsDelta = 6;
constexpr int kRefDelta = 7;

// One entry of the pack as it is stored.
struct Entry {
  size_t offset = 0;
  int type = 0;               // 1-4: an object; 6, 7: a delta
  size_t baseOffset = 0;      // for kOfsDelta
  std::string baseId;         // for kRefDelta
  std::string data;           // the object, or the delta, unpacked
  std::optional<GitObject> object;  // the object once deltas are applied
};

// Reads from the front of the pack, checking every step against its end.
struct Cursor {
  std::string_view bytes;
  size_t at = 0;

  bool more() const { return at < bytes.size(); }
  uint8_t next() { return static_cast<uint8_t>(bytes[at++]); }
};

Result<std::string> inflateAt(Cursor& c, uint64_t declared, const PackLimits& limits) {
  if (declared > limits.maxObjectBytes) {
    return Errorf("an object of %d bytes is larger than the limit of %d", declared,
                  limits.maxObjectBytes);
  }
  // One byte more than declared, to notice a stream that holds more.
  std::string out(static_cast<size_t>(declared) + 1, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Error("couldn't start zlib");
  std::string_view rest = c.bytes.substr(c.at);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
  z.avail_in = static_cast<uInt>(std::min<size_t>(rest.size(), UINT_MAX));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = Z_OK;
  while (rc == Z_OK) rc = inflate(&z, Z_NO_FLUSH);
  size_t produced = out.size() - z.avail_out;
  size_t consumed = rest.size() - z.avail_in;
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    if (produced > declared) return Errorf("an object holds more than the %d bytes it declares", declared);
    if (z.avail_in == 0) return Error("the pack is cut short inside an object");
    return Error("an object's zlib stream is damaged");
  }
  if (produced != declared) {
    return Errorf("an object holds %d bytes, not the %d it declares", produced, declared);
  }
  out.resize(produced);
  c.at += consumed;
  return out;
}

// The size at the front of a delta (7 bits a byte, least significant first).
Result<uint64_t> deltaSize(std::string_view delta, size_t& at) {
  uint64_t size = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= delta.size()) return Error("a delta is cut short");
    uint8_t b = static_cast<uint8_t>(delta[at++]);
    size |= uint64_t{b & 0x7fu} << shift;
    if (!(b & 0x80)) return size;
  }
  return Error("a delta's size is too long");
}

Result<std::string> applyDelta(std::string_view base, std::string_view delta,
                               const PackLimits& limits) {
  size_t at = 0;
  auto from = deltaSize(delta, at);
  if (!from.ok()) return from.error();
  auto to = deltaSize(delta, at);
  if (!to.ok()) return to.error();
  if (*from != base.size()) {
    return Errorf("a delta for %d bytes is applied to %d", *from, base.size());
  }
  if (*to > limits.maxObjectBytes) {
    return Errorf("an object of %d bytes is larger than the limit of %d", *to,
                  limits.maxObjectBytes);
  }
  std::string out;
  out.reserve(static_cast<size_t>(*to));
  while (at < delta.size()) {
    uint8_t op = static_cast<uint8_t>(delta[at++]);
    if (op & 0x80) {
      // Copy from the base: the bits say which offset and size bytes follow.
      uint64_t offset = 0, size = 0;
      for (int i = 0; i < 4; ++i) {
        if (!(op & (1 << i))) continue;
        if (at >= delta.size()) return Error("a delta is cut short");
        offset |= uint64_t{static_cast<uint8_t>(delta[at++])} << (8 * i);
      }
      for (int i = 0; i < 3; ++i) {
        if (!(op & (0x10 << i))) continue;
        if (at >= delta.size()) return Error("a delta is cut short");
        size |= uint64_t{static_cast<uint8_t>(delta[at++])} << (8 * i);
      }
      if (size == 0) size = 0x10000;
      if (offset + size > base.size()) return Error("a delta copies from past its base's end");
      if (out.size() + size > *to) return Error("a delta makes more than it declares");
      out.append(base.substr(static_cast<size_t>(offset), static_cast<size_t>(size)));
    } else if (op != 0) {
      // Insert the next `op` bytes.
      if (at + op > delta.size()) return Error("a delta is cut short");
      if (out.size() + op > *to) return Error("a delta makes more than it declares");
      out.append(delta.substr(at, op));
      at += op;
    } else {
      return Error("a delta holds the reserved instruction 0");
    }
  }
  if (out.size() != *to) {
    return Errorf("a delta makes %d bytes, not the %d it declares", out.size(), *to);
  }
  return out;
}

Error overBudget(uint64_t budget) {
  return Errorf("the pack unpacks to more than the limit of %d bytes", budget);
}

// Reads the entry at the cursor; `left` is what the pack may still unpack
// to, out of `budget`.
Result<Entry> readEntry(Cursor& c, const PackLimits& limits, uint64_t left, uint64_t budget) {
  Entry e;
  e.offset = c.at;
  if (!c.more()) return Error("the pack is cut short");
  uint8_t b = c.next();
  e.type = (b >> 4) & 7;
  uint64_t size = b & 15;
  for (int shift = 4; b & 0x80; shift += 7) {
    if (shift > 57) return Error("an object's size is too long");
    if (!c.more()) return Error("the pack is cut short");
    b = c.next();
    size |= uint64_t{b & 0x7fu} << shift;
  }
  if (e.type == kOfsDelta) {
    if (!c.more()) return Error("the pack is cut short");
    b = c.next();
    uint64_t back = b & 0x7f;
    while (b & 0x80) {
      if (back > (uint64_t{1} << 56)) return Error("a delta's base offset is too long");
      if (!c.more()) return Error("the pack is cut short");
      b = c.next();
      back = ((back + 1) << 7) | (b & 0x7f);
    }
    if (back == 0 || back > e.offset) {
      return Errorf("a delta at %d refers to a base outside the pack", e.offset);
    }
    e.baseOffset = e.offset - static_cast<size_t>(back);
  } else if (e.type == kRefDelta) {
    if (c.bytes.size() - c.at < 20) return Error("the pack is cut short");
    Sha1Digest id;
    for (auto& x : id) x = c.next();
    e.baseId = Sha1Hex(id);
  } else if (e.type < 1 || e.type > 4) {
    return Errorf("an object at %d has the unknown type %d", e.offset, e.type);
  }
  if (size <= limits.maxObjectBytes && size > left) return overBudget(budget);
  auto data = inflateAt(c, size, limits);
  if (!data.ok()) return Errorf("in the object at %d: %w", e.offset, data.error());
  e.data = std::move(*data);
  return e;
}

}  // namespace

std::string_view GitObjectTypeName(GitObjectType type) {
  switch (type) {
    case GitObjectType::Commit: return "commit";
    case GitObjectType::Tree: return "tree";
    case GitObjectType::Blob: return "blob";
    case GitObjectType::Tag: return "tag";
  }
  return "";
}

std::string GitObjectId(const GitObject& object) {
  Sha1State state;
  Sha1Update(state, GitObjectTypeName(object.type));
  Sha1Update(state, " " + std::to_string(object.data.size()));
  Sha1Update(state, std::string_view("\0", 1));
  Sha1Update(state, object.data);
  return Sha1Hex(Sha1Finish(state));
}

Result<std::map<std::string, GitObject>> ReadPack(std::string_view pack,
                                                  const PackLimits& limits) {
  if (pack.size() < 12 + 20 || pack.substr(0, 4) != "PACK") return Error("not a Git pack");
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(pack[at + i]);
    return v;
  };
  uint32_t version = be32(4);
  if (version != 2 && version != 3) return Errorf("a Git pack of the unknown version %d", version);
  uint32_t count = be32(8);
  if (count > limits.maxObjects) {
    return Errorf("a pack of %d objects holds more than the limit of %d", count, limits.maxObjects);
  }
  std::string_view body = pack.substr(0, pack.size() - 20);
  if (Sha1Hex(Sha1(body)) != Sha1Hex([&] {
        Sha1Digest d;
        for (size_t i = 0; i < 20; ++i) d[i] = static_cast<uint8_t>(pack[body.size() + i]);
        return d;
      }())) {
    return Error("the pack's checksum does not match: it is damaged or cut short");
  }

  std::vector<Entry> entries;
  entries.reserve(std::min<size_t>(count, body.size() / 2));
  Cursor c{body, 12};
  const uint64_t byRatio = limits.maxRatio > UINT64_MAX / std::max<size_t>(pack.size(), 1)
                               ? UINT64_MAX
                               : limits.maxRatio * pack.size();
  const uint64_t budget =
      std::min<uint64_t>(limits.maxTotalBytes, std::max<uint64_t>(limits.minRatioBytes, byRatio));
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    auto e = readEntry(c, limits, budget - total, budget);
    if (!e.ok()) return e.error();
    total += e->data.size();
    if (total > budget) return overBudget(budget);
    entries.push_back(std::move(*e));
  }
  if (c.more()) return Error("the pack holds more than its objects");

  // The entry at an offset (entries are in the pack's order).
  auto atOffset = [&](size_t offset) -> std::optional<size_t> {
    auto it = std::lower_bound(entries.begin(), entries.end(), offset,
                               [](const Entry& e, size_t o) { return e.offset < o; });
    if (it == entries.end() || it->offset != offset) return std::nullopt;
    return static_cast<size_t>(it - entries.begin());
  };
  // The deltas on each entry, by its index or by its name.
  std::map<size_t, std::vector<size_t>> onEntry;
  std::map<std::string, std::vector<size_t>> onName;
  std::map<std::string, size_t> byId;
  std::vector<std::pair<size_t, int>> ready;  // an entry and its place in its delta chain
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (e.type == kOfsDelta) {
      auto base = atOffset(e.baseOffset);
      if (!base) return Errorf("a delta at %d refers to no object of the pack", e.offset);
      onEntry[*base].push_back(i);
    } else if (e.type == kRefDelta) {
      onName[e.baseId].push_back(i);
    } else {
      e.object = GitObject{static_cast<GitObjectType>(e.type), std::move(e.data)};
      ready.emplace_back(i, 0);
    }
  }
  // Each object made lets the deltas on it be applied, and so on, each
  // delta once: a delta whose base never comes is left, cycles included.
  while (!ready.empty()) {
    auto [i, depth] = ready.back();
    ready.pop_back();
    std::string id = GitObjectId(*entries[i].object);
    byId.emplace(id, i);
    std::vector<size_t> deltas;
    if (auto it = onEntry.find(i); it != onEntry.end()) deltas = std::move(it->second);
    if (auto it = onName.find(id); it != onName.end()) {
      deltas.insert(deltas.end(), it->second.begin(), it->second.end());
      onName.erase(it);
    }
    if (!deltas.empty() && depth >= limits.maxDeltaChain) {
      return Errorf("a chain of deltas is longer than the limit of %d", limits.maxDeltaChain);
    }
    for (size_t j : deltas) {
      Entry& e = entries[j];
      const GitObject& base = *entries[i].object;
      // The size the delta declares counts before anything is made.
      size_t at = 0;
      auto from = deltaSize(e.data, at);
      auto to = from.ok() ? deltaSize(e.data, at) : from;
      if (to.ok() && *to <= limits.maxObjectBytes && *to > budget - total) {
        return overBudget(budget);
      }
      auto data = applyDelta(base.data, e.data, limits);
      if (!data.ok()) return Errorf("in the object at %d: %w", e.offset, data.error());
      total += data->size();
      if (total > budget) return overBudget(budget);
      e.object = GitObject{base.type, std::move(*data)};
      e.data.clear();
      e.data.shrink_to_fit();
      ready.emplace_back(j, depth + 1);
    }
  }
  for (const Entry& e : entries) {
    if (!e.object) {
      if (e.type == kRefDelta) {
        return Errorf("a delta refers to the object %s, which the pack does not hold", e.baseId);
      }
      return Errorf("a delta at %d is built on an object that can't be made", e.offset);
    }
  }

  std::map<std::string, GitObject> objects;
  for (auto& [id, i] : byId) objects.emplace(id, std::move(*entries[i].object));
  return objects;
}

}  // namespace velum
