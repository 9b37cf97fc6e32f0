/*
 * Computes SHA-1 over text that may arrive in pieces. Update gathers bytes in the state's block
 * and passes full 64-byte blocks to compress, which folds them into the five words of h; Finish
 * pads what is left and writes those words out. Between updates `used` stays below 64. Finish
 * folds the padding into h, so a state gives one digest and a new text needs a new state.
 */
#include "base/sha1.h"

#include <algorithm>

namespace velum {

namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined; the calls here use 1, 5 and 30.
uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void compress(std::array<uint32_t, 5>& h, const uint8_t* p) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    // Shifts build the big-endian words, so the result does not depend on the machine's byte
    // order.
    w[i] = (uint32_t{p[4 * i]} << 24) | (uint32_t{p[4 * i + 1]} << 16) |
           (uint32_t{p[4 * i + 2]} << 8) | uint32_t{p[4 * i + 3]};
  }
  for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    uint32_t t = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

void Sha1Update(Sha1State& state, std::string_view data) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  size_t n = data.size();
  state.length += n;
  // A part-filled block comes first: with 60 bytes waiting and 10 new ones, 4 complete it and 6 go
  // on below.
  if (state.used > 0) {
    size_t take = std::min(n, 64 - state.used);
    for (size_t i = 0; i < take; ++i) state.block[state.used + i] = p[i];
    state.used += take;
    p += take;
    n -= take;
    if (state.used < 64) return;
    compress(state.h, state.block.data());
    state.used = 0;
  }
  while (n >= 64) {
    compress(state.h, p);
    p += 64;
    n -= 64;
  }
  for (size_t i = 0; i < n; ++i) state.block[i] = p[i];
  state.used = n;
}

Sha1Digest Sha1Finish(Sha1State& state) {
  uint64_t bits = state.length * 8;
  state.block[state.used++] = 0x80;
  // The last 8 bytes hold the bit count. With 55 bytes waiting, the 0x80 makes 56 and the count
  // still fits; with 56 it makes 57, and an extra block is needed.
  if (state.used > 56) {
    while (state.used < 64) state.block[state.used++] = 0;
    compress(state.h, state.block.data());
    state.used = 0;
  }
  while (state.used < 56) state.block[state.used++] = 0;
  for (int i = 7; i >= 0; --i) state.block[state.used++] = static_cast<uint8_t>(bits >> (8 * i));
  compress(state.h, state.block.data());
  state.used = 0;
  Sha1Digest out;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(state.h[i] >> (24 - 8 * j));
  }
  return out;
}

Sha1Digest Sha1(std::string_view data) {
  Sha1State state;
  Sha1Update(state, data);
  return Sha1Finish(state);
}

std::string Sha1Hex(const Sha1Digest& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(40);
  for (uint8_t b : digest) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace velum
