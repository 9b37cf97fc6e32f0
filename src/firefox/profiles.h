// Firefox profiles: the record of a profile folder and its names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/format.h"

namespace velum {

struct FirefoxProfile {
  std::string ID;    // the folder name before its first "."
  std::string Name;  // the folder name after its first "."
  std::string Path;  // the path as handed in, neither cleaned nor made absolute
  // The name Firefox shows for the profile (from profiles.ini); empty for a
  // profile known only by its folder.
  std::string FirefoxName;
  bool IsDefault = false;  // the profile its browser starts with
  // The id of the browser the profile belongs to (see browsers.h); empty
  // when unknown, which counts as Firefox.
  std::string BrowserId;

  // The folder's name (last element of Path, trailing separators ignored);
  // the profile's key in the record of current themes.
  std::string FullName() const;
  // The name the browser shows for it: FirefoxName, else the folder name
  // after its first "." (default-release), else the whole folder name.
  std::string ShownName() const;
  // The coloured display form, the same in every command: the browser's
  // name, the profile's name in bold and its folder dimmed beside it,
  // "Firefox [bold]default-release[reset] [dim](abcd1234.default-release)"
  // expanded.
  std::string String() const;
};

FmtArg ToFmtArg(const FirefoxProfile& profile);  // the display form

FirefoxProfile FirefoxProfileFromPath(const std::string& path);

// The profile among `paths` whose display string equals `display`; aborts the
// run when there is none (callers pass the list the choices were made from).
FirefoxProfile FirefoxProfileFromDisplayString(const std::string& display,
                                               const std::vector<std::string>& paths);
// The same among records: the first whose display string equals `display`.
FirefoxProfile FirefoxProfileFromDisplayString(const std::string& display,
                                               const std::vector<FirefoxProfile>& profiles);

}  // namespace velum
