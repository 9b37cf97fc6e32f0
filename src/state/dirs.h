// The two per-user folders: configuration (what the user owns: the catalog
// and currently.yaml) and cache (downloaded themes, disposable).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velum {

// home/.config/velum (relative to the working folder when no home is known);
// on Windows %APPDATA%\velum.
std::string GetConfigDir();
// home/.cache/velum; on Windows %LOCALAPPDATA%\velum\cache.
std::string GetCacheDir();

// The same for the operating system named ("linux", "macos", "windows"). On
// Windows a missing APPDATA or LOCALAPPDATA stands for home\AppData\Roaming
// or home\AppData\Local.
std::string ConfigDirOn(const std::string& osName);
std::string CacheDirOn(const std::string& osName);

// The parts joined among themselves, then onto the folder; cleaned. Parts
// are not confined to the folder ("../x" climbs out).
std::string ConfigDir(std::initializer_list<std::string_view> parts = {});
std::string CacheDir(std::initializer_list<std::string_view> parts = {});

// Makes the configuration and cache folders (and their parents) when they
// are missing. Without a home folder (HOME unset, empty or not an absolute
// path) nothing is made and the error says so.
Status MakeDataDirs();

// Removes the cache folder with everything in it; a missing one is fine.
Status ClearWholeCache();

}  // namespace velum
