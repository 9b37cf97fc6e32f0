// The browsers velum themes: Firefox and the browsers built from it, which
// all read userChrome.css from a profile's chrome folder and differ only in
// where they keep their profiles and how they number their versions.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

struct Browser {
  std::string id;    // the name --browser takes: "firefox", "librewolf", ...
  std::string name;  // the name shown: "Firefox", "LibreWolf", ...
  // True when the browser numbers its releases as Firefox does; otherwise
  // its own version says nothing about the Firefox (Gecko) version it is
  // built on.
  bool firefoxNumbering = true;
};

inline constexpr const char* kFirefoxId = "firefox";
inline constexpr const char* kDeveloperEditionId = "firefox-developer";
inline constexpr const char* kNightlyId = "firefox-nightly";

// Every known browser, in the order they are offered.
const std::vector<Browser>& KnownBrowsers();

// The browser of that id; Firefox's entry for an unknown or empty id.
const Browser& BrowserById(const std::string& id);

// The ids named by a --browser list ("LibreWolf,zen"): ids or shown names,
// any case. An entry that names no browser is an error that offers the
// closest names.
Result<std::vector<std::string>> BrowsersNamed(const std::string& list);

// A folder where a browser keeps profiles.ini (its root folder), and the
// folder that holds the local (cache) folders of the profiles whose paths
// lie inside it: a profile at ROOT/P keeps its startup cache in LOCAL/P.
struct FirefoxFolder {
  std::string root;
  std::string local;
  std::string browser;  // the id of the browser that owns the folder
};

// The folders of every browser on the system named ("linux", "macos",
// "windows"), browser by browser in the order of KnownBrowsers, each
// browser's usual folder first (on Linux then its XDG, snap and flatpak
// ones). Firefox's Developer Edition and Nightly share Firefox's folders and
// have none of their own.
Result<std::vector<FirefoxFolder>> BrowserFolders(const std::string& osName);

}  // namespace velum
