#!/usr/bin/env bash
# `velum get owner/repo` beside the git work it has to do (two `git ls-remote`
# and one `git clone` of the same repository), side by side, against a local
# git daemon, with an empty cache for every run.
# Usage: bench/get.sh [path/to/velum]
set -euo pipefail
cd "$(dirname "$0")/.."
velum=$(realpath "${1:-build/velum}")
work=$(mktemp -d)
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A theme repository of a realistic size: a manifest, stylesheets, icons.
repo=$work/srv/owner/theme
mkdir -p "$repo/icons"
cat >"$repo/velum.yaml" <<'YAML'
name: Benchmark
userChrome: userChrome.css
userContent: userContent.css
assets:
  - icons/**
YAML
for i in $(seq 1 200); do echo ".rule-$i { color: #$((i % 10))$((i % 10))$((i % 10)); }"; done >"$repo/userChrome.css"
cp "$repo/userChrome.css" "$repo/userContent.css"
for i in $(seq 1 40); do printf '<svg id="%d"/>\n' "$i" >"$repo/icons/icon-$i.svg"; done
git -C "$repo" init -q -b main
git -C "$repo" add -A
git -C "$repo" -c user.name=bench -c user.email=bench@example.com commit -q -m theme

# A free port for the daemon.
for _ in $(seq 1 50); do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done
git daemon --export-all --reuseaddr --listen=127.0.0.1 --port="$port" \
  --base-path="$work/srv" "$work/srv" >/dev/null 2>&1 &
daemon=$!
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done

export HOME=$work/home
export VELUM_GIT_HOST=git://127.0.0.1:$port/
export GIT_TERMINAL_PROMPT=0
url=${VELUM_GIT_HOST}owner/theme
mkdir -p "$HOME"
"$velum" get owner/theme >/dev/null  # check that it works before timing it

hyperfine --warmup 3 --runs 30 \
  --prepare "rm -rf '$HOME/.cache/velum' '$work/clone'" \
  -n "velum get owner/theme" "'$velum' get owner/theme >/dev/null" \
  -n "git ls-remote x2 + git clone" \
  "git ls-remote '$url' >/dev/null && git ls-remote '$url' >/dev/null && git clone -q '$url' '$work/clone'"
