#include "commands/vim_mode.h"

#include <string>

#include "base/paths.h"
#include "platform/env.h"

namespace velum {

bool VimModeEnabled() {
  if (GetEnvText("VIM_MODE") == "1") return true;
  if (GetEnvText("VIM_STYLE") == "1") return true;
  std::string editor = GetEnvText("EDITOR");
  if (editor.empty()) return false;
  std::string name = BaseName(editor);
  return name == "vim" || name == "nvim";
}

}  // namespace velum
