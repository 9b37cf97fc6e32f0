// Theme references that name a folder on disk, in the forms of the system
// velum runs on.
#pragma once

#include <string>

namespace velum {

// Whether the text names a local folder on the system named ("linux",
// "macos", "windows"): ".", or a text that starts with "/", "./", "../" or
// "~/". On Windows also a drive path ("C:\x", "C:/x"), a network path
// ("\\server\share"), their long-path and device forms ("\\?\C:\x",
// "\\.\C:\x"), and ".\x", "..\x", "~\x".
bool IsLocalReferenceOn(const std::string& text, const std::string& osName);

// Whether the folder a local reference names is found from the working
// folder (not from home, not absolute).
bool LocalReferenceIsRelative(const std::string& text, const std::string& osName);

// The folder a local reference names, before cleaning: "~" followed by a
// separator stands for `home`, an absolute form is kept, anything else is
// taken from `workingDir`. Joined with the system's separator. On Windows
// the long-path and device forms of a drive or share path (\\?\C:\x,
// \\.\C:\x, \\?\UNC\server\share) come back in their plain form.
std::string LocalReferencePath(const std::string& text, const std::string& osName,
                               const std::string& home, const std::string& workingDir);

}  // namespace velum
