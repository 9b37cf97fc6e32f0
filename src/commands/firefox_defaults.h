// The default preferences of the installed Firefox, for telling Firefox's
// own preferences among those a theme's stylesheets test, and their real
// values.
#pragma once

#include <map>
#include <string>

namespace velum {

// Name -> value source text, from the omni.ja archives beside the program
// in `firefoxDir` (the platform's, then the browser's); empty when there
// are none or they can't be read (a debug line says why).
std::map<std::string, std::string> FirefoxDefaultsIn(const std::string& firefoxDir);

// The same for the Firefox that FindFirefox finds (its program's links
// followed to the installation's folder); read once per run.
const std::map<std::string, std::string>& InstalledFirefoxDefaults();

}  // namespace velum
