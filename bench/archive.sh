#!/usr/bin/env bash
# A repository fetched without git, as the forge's zip archive, side by side
# with doing the same by hand:
#   `velum get https://github.com/OWNER/REPO` with git turned off (the
#   smart-HTTP listing, the archive of the default branch's commit, unpacked
#   into the cache) beside `curl -sL` of the same archive plus `unzip -q`;
#   then the bytes in the cache beside the bytes of the unpacked tree.
# A local static HTTP server (python3 -m http.server) stands in for
# github.com, reached through the insteadOf rule users give git. The theme
# is Lepton from the gallery (in quick mode, a small generated repository).
# Usage: bench/archive.sh [path/to/velum]
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
velum=$(velum_binary "${1:-}")
need python3 curl unzip

repo=$work/repo
if quick; then
  owner=owner name=theme
  mkdir -p "$work/tree/icons"
  printf 'name: Benchmark\nuserChrome: userChrome.css\nassets:\n  - icons/**\n' >"$work/tree/velum.yaml"
  for i in $(seq 1 200); do echo ".rule-$i { color: #$((i % 10))$((i % 10))$((i % 10)); }"; done \
    >"$work/tree/userChrome.css"
  for i in $(seq 1 20); do printf '<svg id="%d"/>\n' "$i" >"$work/tree/icons/icon-$i.svg"; done
  quiet git -C "$work/tree" init -q -b main
  quiet git -C "$work/tree" add -A
  quiet git -C "$work/tree" -c user.name=bench -c user.email=bench@example.com commit -q -m theme
  quiet git clone -q --bare "$work/tree" "$repo"
else
  owner=black7375 name=Firefox-UI-Fix
  quiet git clone -q --bare "$(gallery_bundle "$owner" "$name")" "$repo"
fi

# The forge, as static files: the reference advertisement at info/refs (the
# query is ignored by a static server) and the archive of HEAD's commit.
site=$work/site/$owner/$name
mkdir -p "$site/archive" "$site/info"
commit=$(git -C "$repo" rev-parse HEAD)
{ printf '001e# service=git-upload-pack\n0000'; git upload-pack --advertise-refs "$repo"; } >"$site/info/refs"
quiet git -C "$repo" archive --format=zip --prefix="$name-$commit/" -o "$site/archive/$commit.zip" "$commit"

start_http_server "$work/site"
export HOME=$work/home VELUM_GIT=none
export GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=url.http://127.0.0.1:$port/.insteadOf \
  GIT_CONFIG_VALUE_0=https://github.com/
mkdir -p "$HOME"
address=https://github.com/$owner/$name
archive=http://127.0.0.1:$port/$owner/$name/archive/$commit.zip
quiet "$velum" get "$address"  # check that it works before timing it
cached=$(find "$HOME/.cache/velum" -mindepth 2 -maxdepth 2 -name _ -type d | head -n 1)
[[ -n $cached ]] || fail "velum get left no theme in the cache"

compare --prepare "rm -rf '$HOME/.cache/velum' '$work/by-hand' '$work/a.zip'" \
  "velum get $owner/$name through the forge archive (no git) vs curl -sL + unzip -q" \
  "velum get" "'$velum' get '$address'" \
  "curl + unzip" "curl -sfL -o '$work/a.zip' '$archive' && unzip -q '$work/a.zip' -d '$work/by-hand'"

rm -rf "$HOME/.cache/velum" "$work/by-hand"
quiet "$velum" get "$address"
quiet curl -sfL -o "$work/a.zip" "$archive"
quiet unzip -q "$work/a.zip" -d "$work/by-hand"
in_cache=$(du -sb "$cached" | cut -f1)
unpacked=$(du -sb "$work/by-hand" | cut -f1)
figure "bytes after velum get through the archive: velum's cache $in_cache, unpacked tree $unpacked," \
  "ratio $(awk -v a="$in_cache" -v b="$unpacked" 'BEGIN { printf "%.3f", a / b }')"
