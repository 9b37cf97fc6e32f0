/*
 * Builds a zip archive as a byte string, in one pass over the entries. Each entry's checksum,
 * sizes and method are worked out first, then written twice: before its data in the output, and in
 * a separate central directory string. That string is appended once all entries are written, so
 * its offset is the output's length at that moment. Entries with trailing zeros go through zlib;
 * the others are copied as they are.
 */
#include "support/zip_builder.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace velum::testing {

// The zip format: a local header and the data for each entry, then the
// central directory and its end record.
namespace {

uint32_t crc32(const std::string& data) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04.
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The entry's data and its zeros as a raw deflate stream; `crc` gets their
// checksum.
std::string deflated(const ZipEntry& e, uint32_t& crc) {
  z_stream z{};
  // Negative window bits leave out the zlib header and trailer, which a zip entry must not
  // contain.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  std::string zeros(1 << 20, '\0');
  char buffer[1 << 16];
  uLong sum = ::crc32(0L, Z_NULL, 0);
  auto feed = [&](const std::string& piece, size_t length, bool last) {
    sum = ::crc32(sum, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(length));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(length);
    // A completely filled buffer may mean more output is pending, so deflate runs again until it
    // leaves room.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(e.data, e.data.size(), e.zeros == 0);
  for (uint64_t left = e.zeros; left > 0;) {
    // For 2.5 MiB of zeros the pieces are 1, 1 and 0.5 MiB; only the last one finishes the stream.
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
    left -= n;
    feed(zeros, n, left == 0);
  }
  deflateEnd(&z);
  crc = static_cast<uint32_t>(sum);
  return out;
}

}  // namespace

std::string BuildZip(const std::vector<ZipEntry>& entries) {
  std::string out, central;
  for (const ZipEntry& e : entries) {
    auto offset = static_cast<uint32_t>(out.size());
    bool deflate = e.zeros > 0;
    uint32_t crc = 0;
    std::string packed = deflate ? deflated(e, crc) : e.data;
    if (!deflate) crc = crc32(e.data);
    // A claim of 0 or more replaces the real size in both headers, while the checksum and packed
    // size stay true.
    auto size = static_cast<uint32_t>(e.claimedSize >= 0 ? static_cast<uint64_t>(e.claimedSize)
                                                         : e.data.size() + e.zeros);
    auto packedSize = static_cast<uint32_t>(packed.size());
    uint32_t method = deflate ? 8 : 0;
    uint32_t mode = e.mode;
    // A folder left at the default 0100644 becomes 0040755; a mode that already has the folder
    // type is kept.
    if (e.name.ends_with("/") && (mode & 0170000) != 0040000) mode = 0040755;
    // Local header: version 2.0, no flags, stored or deflated, no time.
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, crc);
    put32(out, packedSize);
    put32(out, size);
    put16(out, static_cast<uint32_t>(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += packed;
    // Central record: made by Unix (3), version 2.0.
    put32(central, 0x02014b50);
    put16(central, (3 << 8) | 20);
    put16(central, 20);
    put16(central, 0);
    put16(central, method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, packedSize);
    put32(central, size);
    put16(central, static_cast<uint32_t>(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    // The Unix mode fills the upper half and the DOS folder flag the lower: 0040755 gives
    // 0x41ED0010.
    put32(central, (mode << 16) | (e.name.ends_with("/") ? 0x10 : 0));
    put32(central, offset);
    central += e.name;
  }
  auto centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // The count goes in twice, for this disk and for the whole archive; 16 bits hold up to 65535
  // entries.
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

}  // namespace velum::testing
