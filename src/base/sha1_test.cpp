/*
 * Checks SHA-1 against known digests, then checks that cutting a text into pieces does not change
 * its digest. The second test takes the one-call digest as its reference, so it relies on the
 * first.
 */
#include "base/sha1.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(Sha1Test, KnownDigests) {
  struct {
    std::string text, hex;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // git's name of the empty blob: the object's header, then its content.
      {std::string("blob 0\0", 7), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391"},
      // 55, 56 and 64 bytes: the padding's edge cases.
      {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
      {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},
      {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
  };
  // A failure prints the size, as one of the texts is a million bytes long.
  for (const auto& c : cases) {
    EXPECT_EQ(Sha1Hex(Sha1(c.text)), c.hex) << c.text.size() << " bytes";
  }
}

TEST(Sha1Test, InPiecesAsWhole) {
  std::string text;
  // The cast wraps at 256, and as 7 is odd the first 256 steps give each byte value once, zero
  // included.
  for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
  // The sizes lie around the 64-byte block: 63 and 65 leave it part-filled, 64 bypasses the
  // buffer, and 200 spans several blocks.
  for (size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
    Sha1State state;
    for (size_t at = 0; at < text.size(); at += piece) {
      Sha1Update(state, std::string_view(text).substr(at, piece));
    }
    EXPECT_EQ(Sha1Hex(Sha1Finish(state)), Sha1Hex(Sha1(text))) << piece;
  }
}

}  // namespace
}  // namespace velum
