#!/usr/bin/env bash
# Start-up cost, side by side:
# 1. `velum version` beside `git --version`;
# 2. `velum status --offline` of a profile with SimpleFox installed (from the
#    gallery, by its catalog name) beside `velum version`: what status costs
#    beyond starting the program when it asks no remote.
# Usage: bench/startup.sh [path/to/velum]
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
velum=$(velum_binary "${1:-}")
export HOME=$work/home
mkdir -p "$HOME"
quiet "$velum" version  # the data folders exist from here on

compare_spawned "velum version vs git --version" \
  "velum version" "$velum version" "git --version" "git --version"

serve_gallery "$work/srv" migueravila SimpleFox
start_git_daemon "$work/srv"
profiles=$work/profiles
make_profile "$profiles/abcd1234.default"
quiet "$velum" use simplefox -a --profiles-dir "$profiles" --skip-manifest-source
# The status must describe the theme, or it measured nothing.
quiet "$velum" status --offline --profiles-dir "$profiles"
grep -q simplefox "$work/.step.log" || { cat "$work/.step.log" >&2; fail "status does not show simplefox"; }

compare_spawned "velum status --offline (1 profile, SimpleFox) vs velum version" \
  "velum status --offline" "$velum status --offline --profiles-dir $profiles" \
  "velum version" "$velum version"
