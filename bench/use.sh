#!/usr/bin/env bash
# `velum use` of a cached catalog theme into two profiles, every question
# answered by options, beside `cp -r` of the same files into the same two
# profiles. Both start from profiles without a chrome folder.
# Usage: bench/use.sh [path/to/velum]
set -euo pipefail
cd "$(dirname "$0")/.."
velum=$(realpath "${1:-build/velum}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home

# A theme laid out like the popular ones: chrome/ with stylesheets importing
# more CSS, icons in nested folders (600 files, about 3 MB), and a user.js.
repo=$work/repo
mkdir -p "$repo/chrome/css" "$repo/chrome/icons"
for i in $(seq 1 100); do
  head -c 8000 /dev/urandom | base64 >"$repo/chrome/css/part-$i.css"
  echo "@import url(css/part-$i.css);" >>"$repo/chrome/userChrome.css"
done
cp "$repo/chrome/userChrome.css" "$repo/chrome/userContent.css"
for d in $(seq 1 20); do
  mkdir -p "$repo/chrome/icons/set-$d"
  for i in $(seq 1 25); do head -c 3000 /dev/urandom | base64 >"$repo/chrome/icons/set-$d/icon-$i.svg"; done
done
echo 'user_pref("browser.compactmode.show", true);' >"$repo/user.js"
cat >"$repo/velum.yaml" <<'YAML'
name: bench
YAML
git -C "$repo" init -q -b main
git -C "$repo" add -A
git -C "$repo" -c user.name=bench -c user.email=bench@example.com commit -q -m theme

mkdir -p "$HOME/.config/velum/themes"
cat >"$HOME/.config/velum/themes/bench.yaml" <<YAML
name: bench
download: $repo
userChrome: chrome/userChrome.css
userContent: chrome/userContent.css
user.js: user.js
copy from: chrome
assets:
  - chrome/**
YAML
a=$work/profiles/aaaaaaaa.one
b=$work/profiles/bbbbbbbb.two
mkdir -p "$a" "$b"
"$velum" get bench >/dev/null  # into the cache once; every run below reuses it
theme=$HOME/.cache/velum/bench/_

reset="rm -rf $a/chrome $a/chrome.bak $a/user.js $a/user.js.bak $b/chrome $b/chrome.bak $b/user.js $b/user.js.bak"
hyperfine -N --warmup 3 --runs 30 --prepare "$reset" \
  "$velum use bench --profiles $a,$b --skip-manifest-source" \
  --prepare "$reset" \
  "bash -c 'cp -r $theme/chrome $a/chrome && cp $theme/user.js $a/user.js && cp -r $theme/chrome $b/chrome && cp $theme/user.js $b/user.js'"
