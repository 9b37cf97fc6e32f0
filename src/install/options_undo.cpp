#include "install/options_undo.h"

#include "base/paths.h"
#include "install/option_block.h"
#include "state/chosen_options.h"

namespace velum {

Status UndoChosenOptions(const std::string& profilePath, const std::string& profileFullName) {
  auto chosen = ChosenOptionsOf(profileFullName);
  if (!chosen.ok()) return chosen.error();
  if (Status s = WriteChosenOptions(JoinPaths(profilePath, "user.js"), {}, chosen->values);
      !s.ok()) {
    return s;
  }
  if (chosen->values.empty()) return {};
  return ForgetChosenOptions(profileFullName);
}

}  // namespace velum
