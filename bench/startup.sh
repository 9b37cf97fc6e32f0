#!/usr/bin/env bash
# Start-up cost: `velum version` beside `git --version`, side by side.
# Usage: bench/startup.sh [path/to/velum]
set -euo pipefail
cd "$(dirname "$0")/.."
velum=${1:-build/velum}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home "$velum" version >/dev/null  # the data folders exist from here on
HOME=$home hyperfine -N --warmup 20 --runs 300 \
  "$velum version" \
  "git --version"
