// Whether the choice prompts take vi-style keys.
#pragma once

namespace velum {

// vi-style keys in the choice prompts: VIM_MODE or VIM_STYLE is "1", or
// EDITOR names vim or nvim.
bool VimModeEnabled();

}  // namespace velum
