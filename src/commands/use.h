#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// indent: the level of the progress lines (0 on its own, 1 under reapply).
Status RunCommandUse(const Options& options, int indent = 0);

// How another command runs the use workflow.
struct UseWorkflow {
  int indent = 0;
  // When not empty: install into exactly these profile folders, without
  // listing or asking (--profiles and its neighbours are not read).
  std::vector<std::string> profiles;
  // Record the theme as each profile's current one in currently.yaml.
  bool record = true;
  // Where profiles skipped for want of a terminal to ask about their hand
  // edits are listed; when nothing, such a skip ends the workflow with an
  // error once the other profiles are done.
  std::vector<std::string>* skippedForEdits = nullptr;
  // Fetch the theme's latest even where a cached copy would do.
  bool fresh = false;
  // Leave a profile that holds the theme exactly as it would be installed
  // as it is (saying so), instead of installing it again.
  bool skipUnchanged = false;
};

Status RunUseWorkflow(const Options& options, const UseWorkflow& how);

}  // namespace velum
