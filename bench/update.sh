#!/usr/bin/env bash
# `velum update` of an unchanged theme in one profile beside one
# `git ls-remote` of the same remote, against a local git daemon serving the
# gallery's SimpleFox under its GitHub address: what asking whether anything
# moved costs velum on top of asking the remote itself.
# Usage: bench/update.sh [path/to/velum]
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
velum=$(velum_binary "${1:-}")
export HOME=$work/home
mkdir -p "$HOME"
srv=$work/srv
serve_gallery "$srv" migueravila SimpleFox
start_git_daemon "$srv"

url=https://github.com/migueravila/SimpleFox
profiles=$work/profiles
make_profile "$profiles/abcd1234.default"
quiet "$velum" use simplefox -a --profiles-dir "$profiles" --skip-manifest-source
# Check that it works, and that nothing moves, before timing it.
quiet "$velum" update --profiles-dir "$profiles"
"$velum" update --profiles-dir "$profiles" --color=never </dev/null | grep -q 'up to date' ||
  fail "velum update did not find SimpleFox up to date"

compare "velum update of an unchanged theme (one profile) vs git ls-remote" \
  "velum update" "'$velum' update --profiles-dir '$profiles'" \
  "git ls-remote" "git ls-remote '$url'"
