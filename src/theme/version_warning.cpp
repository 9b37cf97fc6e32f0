#include "theme/version_warning.h"

#include "base/program_version.h"
#include "console/printers.h"

namespace velum {

namespace {

bool warningGiven = false;

}  // namespace

void WarnAboutManifestVersion(int64_t manifestVersion) {
  if (manifestVersion == VersionMajor || warningGiven) return;
  warn(
      "velum %s is installed, but you are using a theme made for velum %d.X.X. Some things may "
      "not work.\n",
      VersionString, manifestVersion);
  warningGiven = true;
}

void ResetManifestVersionWarningForTesting() {
  warningGiven = false;
}

}  // namespace velum
