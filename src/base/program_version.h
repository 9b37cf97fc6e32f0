// The program's version.
#pragma once

namespace velum {

inline constexpr int VersionMajor = 0;
inline constexpr int VersionMinor = 2;
inline constexpr int VersionPatch = 0;
// "%d.%d.%d" of the three numbers.
inline constexpr const char* VersionString = "0.2.0";

}  // namespace velum
