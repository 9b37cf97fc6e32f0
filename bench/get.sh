#!/usr/bin/env bash
# Downloads side by side, against a local git daemon that lets clients filter:
# 1. `velum get owner/repo` beside the git work it has to do (two
#    `git ls-remote` and one `git clone` of the same repository), with an
#    empty cache for every run;
# 2. `velum get` of a theme with a long history of large files beside
#    `git clone --depth 1` of it: time, and bytes left on disk;
# 3. `velum reapply` of an unchanged, already cached theme beside one
#    `git ls-remote`;
# 4. `velum update` of that unchanged theme beside one `git ls-remote`.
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

# A theme whose history is much larger than its files: 200 commits, each
# rewriting one of three 1 MB images (about 200 MB of history, 3 MB of tree).
history=$work/srv/owner/history
mkdir -p "$history/images"
printf 'name: History\nuserChrome: userChrome.css\n' >"$history/velum.yaml"
echo '#nav-bar { color: red; }' >"$history/userChrome.css"
git -C "$history" init -q -b main
for i in $(seq 1 200); do
  head -c 1048576 /dev/urandom >"$history/images/image-$((i % 3)).png"
  git -C "$history" add -A
  git -C "$history" -c user.name=bench -c user.email=bench@example.com commit -q -m "images $i"
done
git -C "$history" -c pack.window=0 repack -a -d -q

# A free port for the daemon.
for _ in $(seq 1 50); do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done
git -c uploadpack.allowFilter=true -c uploadpack.allowAnySHA1InWant=true daemon --export-all --reuseaddr --listen=127.0.0.1 --port="$port" \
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

hurl=${VELUM_GIT_HOST}owner/history
hyperfine --warmup 1 --runs 10 \
  --prepare "rm -rf '$HOME/.cache/velum' '$work/shallow'" \
  -n "velum get owner/history" "'$velum' get owner/history >/dev/null" \
  -n "git clone --depth 1" "git clone -q --depth 1 '$hurl' '$work/shallow'"
rm -rf "$HOME/.cache/velum" "$work/shallow"
"$velum" get owner/history >/dev/null
git clone -q --depth 1 "$hurl" "$work/shallow"
echo "bytes on disk: velum get $(du -sb "$HOME/.cache/velum/history/_" | cut -f1)," \
  "git clone --depth 1 $(du -sb "$work/shallow" | cut -f1)," \
  "full history $(du -sb "$history/.git" | cut -f1)"

# A profile with the small theme applied, then reapplied while unchanged.
profiles=$work/profiles
mkdir -p "$profiles/abcd1234.default"
echo 'user_pref("browser.startup.homepage_override.mstone", "128.0");' \
  >"$profiles/abcd1234.default/prefs.js"
rm -rf "$HOME/.cache/velum"
"$velum" use owner/theme --profiles "$profiles/abcd1234.default" --skip-manifest-source >/dev/null
hyperfine --warmup 3 --runs 30 \
  -n "velum reapply (unchanged)" "'$velum' reapply --profiles-dir '$profiles' >/dev/null" \
  -n "git ls-remote" "git ls-remote '$url' >/dev/null"

# The same profile updated while its theme is unchanged: one listing of the
# remote, nothing fetched or copied.
hyperfine --warmup 3 --runs 30 \
  -n "velum update (unchanged)" "'$velum' update --profiles-dir '$profiles' >/dev/null" \
  -n "git ls-remote" "git ls-remote '$url' >/dev/null"
