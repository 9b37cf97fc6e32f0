#include "fetch/ref_listing.h"

#include <vector>

#include "base/text.h"

namespace velum {

namespace {

constexpr std::string_view kServiceLine = "# service=git-upload-pack";

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// One pkt-line: four hexadecimal digits of length (themselves included),
// then the payload; "0000" is a flush (an empty payload, `flush` set).
struct Packet {
  std::string_view payload;
  bool flush = false;
};

// The packets of the body; an error at the first malformed one.
Result<std::vector<Packet>> packets(std::string_view body) {
  std::vector<Packet> out;
  size_t at = 0;
  while (at < body.size()) {
    if (body.size() - at < 4) return Error("a pkt-line is cut short");
    unsigned length = 0;
    for (size_t i = 0; i < 4; ++i) {
      char c = body[at + i];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return Error("a pkt-line has no length");
      }
      length = length * 16 + digit;
    }
    if (length == 0) {
      out.push_back({.payload = {}, .flush = true});
      at += 4;
      continue;
    }
    if (length < 4 || length > body.size() - at) return Error("a pkt-line is cut short");
    out.push_back({.payload = body.substr(at + 4, length - 4)});
    at += length;
  }
  return out;
}

bool plainName(std::string_view name) {
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string_view withoutLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsObjectId(std::string_view text) {
  if (text.size() != 40 && text.size() != 64) return false;
  for (char c : text) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

bool IsUploadPackAdvertisement(std::string_view body) {
  // The first pkt-line, with or without its line end.
  return body.starts_with("001e# service=git-upload-pack\n") ||
         body.starts_with("001d# service=git-upload-pack");
}

Result<std::string> ListingFromAdvertisement(std::string_view body) {
  auto list = packets(body);
  if (!list.ok()) return Errorf("not a reference advertisement: %w", list.error());
  const std::vector<Packet>& all = *list;
  if (all.size() < 2 || withoutLineEnd(all[0].payload) != kServiceLine || !all[1].flush) {
    return Error("not a reference advertisement: no \"# service=git-upload-pack\" line");
  }
  std::string listing;
  for (size_t i = 2; i < all.size(); ++i) {
    if (all[i].flush) break;
    std::string_view line = withoutLineEnd(all[i].payload);
    if (size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    std::string_view id = line.substr(0, space);
    std::string_view name = line.substr(space + 1);
    // "shallow" lines, the placeholder of a repository without references,
    // and names git would never give a reference (control characters) are
    // not references: none may add a line of its own to the listing.
    if (!IsObjectId(id) || name.empty() || name == "capabilities^{}" || !plainName(name)) continue;
    listing.append(id).append("\t").append(name).append("\n");
  }
  return listing;
}

std::optional<std::string> CommitInListing(std::string_view listing, const std::string& ref) {
  std::vector<std::string> wanted;
  if (ref == "HEAD" || ref.starts_with("refs/")) {
    wanted = {ref + "^{}", ref};
  } else {
    wanted = {"refs/heads/" + ref, "refs/tags/" + ref + "^{}", "refs/tags/" + ref};
  }
  for (const std::string& name : wanted) {
    for (const std::string& line : Split(listing, "\n")) {
      size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      if (line.substr(tab + 1) == name) return line.substr(0, tab);
    }
  }
  return std::nullopt;
}

}  // namespace velum
