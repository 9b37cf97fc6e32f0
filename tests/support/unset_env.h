// Removing an environment variable for the length of a test.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/testing.h"

namespace velum::testing {

// Unsets an environment variable for the lifetime of the value, restoring
// its previous value afterwards.
class ScopedUnsetEnv {
 public:
  explicit ScopedUnsetEnv(std::string name) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
    UnsetEnvVar(name_);
  }
  ~ScopedUnsetEnv() {
    if (old_) SetEnvVar(name_, *old_);
  }
  ScopedUnsetEnv(const ScopedUnsetEnv&) = delete;
  ScopedUnsetEnv& operator=(const ScopedUnsetEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace velum::testing
