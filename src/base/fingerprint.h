// A short fingerprint of some bytes, to tell whether a file is still the one
// that was written: FNV-1a over 64 bits, as 16 lower-case hex digits. It
// notices edits; it is no defence against someone who wants a collision.
#pragma once

#include <string>
#include <string_view>

namespace velum {

std::string Fingerprint(std::string_view bytes);

}  // namespace velum
