#include "platform/process.h"

namespace velum {

std::string CommandLineText(const std::string& path, const std::vector<std::string>& args) {
  std::string out = path;
  for (const auto& a : args) out += " " + a;
  return out;
}

}  // namespace velum
