#include "cli/usage.h"

#include "base/text.h"

namespace velum {

// Every indented line begins with a tab; the text ends with a line break and
// a tab.
const char* const kUsageText =
    "velum - Apply and configure Velum themes\n"
    "\n"
    "Usage:\n"
    "\tvelum [options] use THEME_NAME [VARIANT]\n"
    "\tvelum [options] try THEME_NAME [VARIANT]\n"
    "\tvelum [options] get THEME_NAME\n"
    "\tvelum [options] cache clear\n"
    "\tvelum [options] init\n"
    "\tvelum [options] reapply\n"
    "\tvelum [options] update [--check | --schedule=WHEN]\n"
    "\tvelum [options] restore\n"
    "\tvelum [options] status [--json]\n"
    "\tvelum [options] list [--json]\n"
    "\tvelum [options] options [--json | --names]\n"
    "\tvelum [options] set SETTING...\n"
    "\tvelum version [COMPONENT]\n"
    "\n"
    "Where:\n"
    "\tTHEME_NAME  a catalog name, OWNER/REPO, a URL or a local folder (see README.md)\n"
    "\tCOMPONENT   is either major, minor or patch (to get a single digit)\n"
    "\tSETTING     NAME=VALUE: a theme option and its value; NAME= goes back to the theme's value\n"
    "\n"
    "Options:\n"
    "\t-a --all-profiles           Apply the theme to all profiles\n"
    "\t-p --profiles=PATHS      Select which profiles to apply the theme to.\n"
    "\t                         Can be absolute or relative to --profiles-dir.\n"
    "\t\t\t\t\t\t\t Comma-separated.\n"
    "\t--profiles-dir=PATH      Directory that contains profile directories.\n"
    "\t                         Default value is platform-specific:\n"
    "\t                         - $HOME/.mozilla/firefox                                on Linux\n"
    "\t                         - $HOME/Library/Application Support/Firefox/Profiles    on MacOS\n"
    "\t                         - %APPDATA%\\Mozilla\\Firefox\\Profiles                    on "
    "Windows\n"
    "\t--browser=NAMES          Only the profiles of these browsers, comma-separated:\n"
    "\t                         firefox, firefox-developer, firefox-nightly, librewolf,\n"
    "\t                         floorp, waterfox, zen, mullvad-browser\n"
    "\t--skip-manifest-source   Don't ask to show the manifest source\n"
    "\t--keep                   Keep the profile that try made and print its path\n"
    "\t--offline                Don't ask the themes' remotes whether they moved (status)\n"
    "\t--replace-edits          Replace files changed by hand without asking (kept first)\n"
    "\t--check                  update: change nothing, say what would move\n"
    "\t--schedule=WHEN          update: run velum update -a daily or weekly, or off\n"
    "\t--log                    Append the output to update.log in velum's folder\n"
    "\t--json                   options, status, list: print JSON for scripts\n"
    "\t--names                  options: print the option names only, one a line\n"
    "\t--color=WHEN             Colour the output: auto (on a terminal), always or never\n"
    "\t";

std::string UsageSection() {
  std::string text = kUsageText;
  size_t start = text.find("Usage:");
  size_t end = text.find("\n", start);
  while (end != std::string::npos && end + 1 < text.size() && text[end + 1] == '\t') {
    end = text.find("\n", end + 1);
  }
  return TrimSpace(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

}  // namespace velum
