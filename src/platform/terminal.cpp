#include "platform/terminal.h"

#include <unistd.h>

namespace velum {

bool StdinIsTerminal() {
  return isatty(0) == 1;
}

bool AskYesNo(const std::string& message, bool defaultYes) {
  return defaultYes;
}

std::string AskSelect(const std::string& message, const std::vector<std::string>& choices,
                      bool vimMode) {
  return "";
}

std::vector<std::string> AskMultiSelect(const std::string& message,
                                        const std::vector<std::string>& choices, bool vimMode) {
  return {};
}

}  // namespace velum
