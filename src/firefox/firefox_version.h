// Firefox version numbers: "91.0", "91.x".
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/format.h"

namespace velum {

struct FirefoxVersion {
  int64_t Major = 0;
  int64_t Minor = 0;  // -1: any minor version, written x

  std::string String() const;  // "91.x", "91.0"
  bool GreaterOrEqual(const FirefoxVersion& other) const;
  bool LesserOrEqual(const FirefoxVersion& other) const;
};

FmtArg ToFmtArg(const FirefoxVersion& version);

Result<FirefoxVersion> NewFirefoxVersion(const std::string& text,
                                         const std::string& assumedMinor = "x");

}  // namespace velum
