// SHA-1, as git names its objects with it: the digest of a text, raw or as
// 40 lower-case hexadecimal digits. It checks what a server sent against
// the names the server gave; it is not used to keep secrets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velum {

using Sha1Digest = std::array<uint8_t, 20>;

// A digest made in pieces: Update with each piece, then Finish once.
struct Sha1State {
  std::array<uint32_t, 5> h{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::array<uint8_t, 64> block{};
  size_t used = 0;       // bytes waiting in `block`
  uint64_t length = 0;   // bytes seen
};

void Sha1Update(Sha1State& state, std::string_view data);
Sha1Digest Sha1Finish(Sha1State& state);

// The digest of the whole text.
Sha1Digest Sha1(std::string_view data);

// The digest's 40 hexadecimal digits (lower case).
std::string Sha1Hex(const Sha1Digest& digest);

}  // namespace velum
