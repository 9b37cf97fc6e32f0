#!/usr/bin/env bash
# A repository fetched without git, as the forge's zip archive, side by side
# with doing the same by hand:
#   `velum get https://github.com/OWNER/REPO` with git turned off (the
#   smart-HTTP listing, the archive of the default branch's commit, unpacked
#   into the cache) beside `curl -sL` of the same archive plus `unzip -q`;
#   then the bytes in the cache beside the bytes of the unpacked tree.
# A local static HTTP server (python3 -m http.server) stands in for
# github.com, reached through the insteadOf rule users give git. The theme
# is Lepton from the gallery beside the repository when it is there, else a
# generated repository of a realistic size.
# Usage: bench/archive.sh [path/to/velum]
set -euo pipefail
cd "$(dirname "$0")/.."
velum=$(realpath "${1:-build/velum}")
command -v python3 >/dev/null || { echo "bench/archive.sh needs python3" >&2; exit 77; }
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

owner=black7375 name=Firefox-UI-Fix
repo=$work/repo
bundle=../shared/gallery/$owner+$name.bundle
if [ -f "$bundle" ]; then
  git clone -q --bare "$bundle" "$repo"
else
  owner=owner name=theme
  mkdir -p "$work/tree/icons"
  printf 'name: Benchmark\nuserChrome: userChrome.css\nassets:\n  - icons/**\n' >"$work/tree/velum.yaml"
  for i in $(seq 1 2000); do echo ".rule-$i { color: #$((i % 10))$((i % 10))$((i % 10)); }"; done \
    >"$work/tree/userChrome.css"
  for i in $(seq 1 200); do printf '<svg id="%d"/>\n' "$i" >"$work/tree/icons/icon-$i.svg"; done
  git -C "$work/tree" init -q -b main
  git -C "$work/tree" add -A
  git -C "$work/tree" -c user.name=bench -c user.email=bench@example.com commit -q -m theme
  git clone -q --bare "$work/tree" "$repo"
fi

# The forge, as static files: the reference advertisement at info/refs (the
# query is ignored by a static server) and the archive of HEAD's commit.
site=$work/site/$owner/$name
mkdir -p "$site/archive"
commit=$(git -C "$repo" rev-parse HEAD)
{ printf '001e# service=git-upload-pack\n0000'; git upload-pack --advertise-refs "$repo"; } >"$site/info-refs"
mkdir -p "$site/info" && mv "$site/info-refs" "$site/info/refs"
git -C "$repo" archive --format=zip --prefix="$name-$commit/" -o "$site/archive/$commit.zip" "$commit"

for _ in $(seq 1 50); do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done
python3 -m http.server --bind 127.0.0.1 --directory "$work/site" "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done

export HOME=$work/home VELUM_GIT=none no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
export GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=url.http://127.0.0.1:$port/.insteadOf \
  GIT_CONFIG_VALUE_0=https://github.com/
mkdir -p "$HOME"
address=https://github.com/$owner/$name
archive=http://127.0.0.1:$port/$owner/$name/archive/$commit.zip
"$velum" get "$address" >/dev/null  # check that it works before timing it
cached=$(find "$HOME/.cache/velum" -mindepth 2 -maxdepth 2 -name _ -type d | head -n 1)

hyperfine --warmup 3 --runs 20 \
  --prepare "rm -rf '$HOME/.cache/velum' '$work/by-hand'" \
  -n "velum get (archive, no git)" "'$velum' get '$address' >/dev/null" \
  -n "curl -sL + unzip -q" \
  "curl -sL -o '$work/a.zip' '$archive' && unzip -q '$work/a.zip' -d '$work/by-hand'"

rm -rf "$HOME/.cache/velum" "$work/by-hand"
"$velum" get "$address" >/dev/null
curl -sL -o "$work/a.zip" "$archive" && unzip -q "$work/a.zip" -d "$work/by-hand"
in_cache=$(du -sb "$cached" | cut -f1)
unpacked=$(du -sb "$work/by-hand" | cut -f1)
echo "bytes: velum's cache $in_cache, unpacked tree $unpacked," \
  "ratio $(awk "BEGIN { printf \"%.3f\", $in_cache / $unpacked }")"
