#include "fetch/upload_pack.h"

#include <cerrno>

#include "base/text.h"
#include "base/visible.h"
#include "console/printers.h"
#include "fetch/http.h"
#include "fetch/pkt_line.h"
#include "fetch/progress_parse.h"
#include "fetch/ref_listing.h"
#include "fetch/url_rewrite.h"

namespace velum {

namespace {

constexpr int64_t kMaxAdvertisementBytes = 16 << 20;
// The commit and trees of a theme are small; a server that sends the files
// too (no filter) sends the theme's size, which the download limit bounds.
constexpr int64_t kMaxAnswerBytes = 256 << 20;

}  // namespace

Result<std::vector<std::string>> AdvertisedCapabilities(std::string_view advertisement) {
  PktReader reader{advertisement};
  bool service = false;
  while (true) {
    auto pkt = NextPkt(reader);
    if (!pkt.ok()) return pkt.error();
    if (!*pkt) return Error("the advertisement lists no capabilities");
    if ((*pkt)->kind != PktKind::Data) continue;
    std::string_view line = (*pkt)->payload;
    if (!service && line.starts_with("# service=")) {
      service = true;
      continue;
    }
    size_t nul = line.find('\0');
    if (nul == std::string_view::npos) return Error("the advertisement lists no capabilities");
    std::string caps(line.substr(nul + 1));
    while (!caps.empty() && caps.back() == '\n') caps.pop_back();
    std::vector<std::string> out;
    for (const std::string& word : Split(caps, " ")) {
      if (!word.empty()) out.push_back(word);
    }
    return out;
  }
}

std::string UploadPackRequest(const std::string& commit, bool filter) {
  std::string caps = "ofs-delta side-band-64k no-progress";
  if (filter) caps += " filter";
  std::string body = PktLine("want " + commit + " " + caps + "\n");
  body += PktLine("deepen 1\n");
  if (filter) body += PktLine("filter blob:none\n");
  body += kFlushPkt;
  body += PktLine("done\n");
  return body;
}

Result<std::string> PackFromUploadPackResponse(std::string_view body, size_t maxBytes) {
  PktReader reader{body};
  std::string pack;
  bool inPack = false;
  while (true) {
    auto pkt = NextPkt(reader);
    if (!pkt.ok()) return Errorf("the server's answer is damaged: %w", pkt.error());
    if (!*pkt) break;
    if ((*pkt)->kind != PktKind::Data) {
      if (inPack) break;  // the flush after the pack
      continue;           // the flush after the shallow lines
    }
    std::string_view line = (*pkt)->payload;
    if (line.starts_with("ERR ")) {
      return Errorf("the server answers: %s", VisibleText(TrimSpace(std::string(line.substr(4)))));
    }
    if (!line.empty() && (line[0] == '\1' || line[0] == '\2' || line[0] == '\3')) {
      inPack = true;
      std::string_view data = line.substr(1);
      if (line[0] == '\3') {
        return Errorf("the server answers: %s", VisibleText(TrimSpace(std::string(data))));
      }
      if (line[0] == '\2') continue;  // progress
      if (pack.size() + data.size() > maxBytes) {
        return Errorf("the server sent more than %d bytes", maxBytes);
      }
      pack.append(data);
      continue;
    }
    if (!inPack && (line.starts_with("shallow ") || line.starts_with("unshallow ") ||
                    line.starts_with("NAK") || line.starts_with("ACK "))) {
      continue;
    }
    return Errorf("the server's answer holds the unexpected line %q",
                  VisibleText(line.substr(0, 80)));
  }
  if (pack.empty()) return Error("the server's answer holds no pack");
  return pack;
}

Result<std::map<std::string, GitObject>> FetchCommitTrees(const std::string& address,
                                                          const std::string& commit) {
  std::string base = RewrittenForUser(address);
  while (base.ends_with("/")) base.pop_back();
  d("asking %s for the trees of %s", base, commit);
  auto listed = HttpGet({.url = base + "/info/refs?service=git-upload-pack",
                         .maxBytes = kMaxAdvertisementBytes});
  if (!listed.ok()) return listed.error();
  if (listed->statusCode != 200 || !IsUploadPackAdvertisement(listed->body)) {
    return Errorf("no Git repository answers at %s (%s)", address, listed->status);
  }
  auto caps = AdvertisedCapabilities(listed->body);
  if (!caps.ok()) return Errorf("while listing %s: %w", address, caps.error());
  bool filter = false, sideBand = false;
  for (const std::string& cap : *caps) {
    filter = filter || cap == "filter";
    sideBand = sideBand || cap == "side-band-64k";
  }
  if (!sideBand) return Errorf("the server of %s does not offer side-band-64k", address);
  auto answer = HttpPost({.url = base + "/git-upload-pack",
                          .contentType = "application/x-git-upload-pack-request",
                          .accept = "application/x-git-upload-pack-result",
                          .body = UploadPackRequest(commit, filter),
                          .maxBytes = kMaxAnswerBytes});
  if (!answer.ok()) return answer.error();
  if (answer->statusCode != 200) {
    return Errorf("the server of %s answers %s", address, VisibleText(answer->status));
  }
  auto pack = PackFromUploadPackResponse(answer->body, kMaxAnswerBytes);
  if (!pack.ok()) return Errorf("while fetching %s from %s: %w", commit, address, pack.error());
  answer->body.clear();
  auto objects = ReadPack(*pack);
  if (!objects.ok()) return Errorf("while reading the pack of %s: %w", address, objects.error());
  d("received %d objects (%s) from %s", objects->size(), ByteCountText(static_cast<int64_t>(pack->size())),
    address);
  return objects;
}

}  // namespace velum
