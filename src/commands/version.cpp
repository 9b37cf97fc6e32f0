#include "commands/version.h"

#include <string>

#include "base/program_version.h"
#include "console/printers.h"

namespace velum {

void RunCommandVersion(const Options& options) {
  std::string component = options.Text("COMPONENT");
  std::string out;
  if (component == "major") {
    out = std::to_string(VersionMajor);
  } else if (component == "minor") {
    out = std::to_string(VersionMinor);
  } else if (component == "patch") {
    out = std::to_string(VersionPatch);
  } else {
    out = VersionString;
  }
  WriteOut(out + "\n");
}

}  // namespace velum
