#include "firefox/profiles.h"

#include <cstdlib>

#include "base/paths.h"
#include "base/visible.h"
#include "console/markup.h"
#include "console/printers.h"
#include "firefox/browsers.h"

namespace velum {

std::string FirefoxProfile::FullName() const {
  return BaseName(Path);
}

std::string FirefoxProfile::ShownName() const {
  if (!FirefoxName.empty()) return FirefoxName;
  if (!Name.empty()) return Name;
  return FullName();
}

std::string FirefoxProfile::String() const {
  // The names come from profiles.ini and folder names: their brackets are
  // not markup and their control characters are shown, not sent to the
  // terminal.
  return FormatArgs(expandMarkup("%s [bold]%s[reset] [dim](%s)"),
                    {BrowserById(BrowserId).name, ShownName(), FullName()}, &VisibleText);
}

FmtArg ToFmtArg(const FirefoxProfile& profile) {
  return FmtArg::Styled(profile.String());
}

FirefoxProfile FirefoxProfileFromPath(const std::string& path) {
  FirefoxProfile profile;
  profile.Path = path;
  std::string folder = BaseName(path);
  size_t dot = folder.find('.');
  if (dot == std::string::npos) {
    // Only a folder typed by the user can lack the dot; it is all ID then.
    profile.ID = folder;
  } else {
    profile.ID = folder.substr(0, dot);
    profile.Name = folder.substr(dot + 1);
  }
  return profile;
}

FirefoxProfile FirefoxProfileFromDisplayString(const std::string& display,
                                               const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    FirefoxProfile profile = FirefoxProfileFromPath(path);
    if (profile.String() == display) return profile;
  }
  d("while searching for %s in %v", display, paths);
  WriteErr("internal error: can't get profile from display string\n");
  std::abort();
}

FirefoxProfile FirefoxProfileFromDisplayString(const std::string& display,
                                               const std::vector<FirefoxProfile>& profiles) {
  for (const FirefoxProfile& profile : profiles) {
    if (profile.String() == display) return profile;
  }
  std::vector<std::string> paths;
  for (const FirefoxProfile& profile : profiles) paths.push_back(profile.Path);
  d("while searching for %s in %v", display, paths);
  WriteErr("internal error: can't get profile from display string\n");
  std::abort();
}

}  // namespace velum
