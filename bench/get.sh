#!/usr/bin/env bash
# Downloads and checks for changes side by side, against a local git daemon
# serving the gallery's themes under their GitHub addresses:
# 1. `velum get NAME` of SimpleFox, Lepton and FF-ULTIMA (SimpleFox alone in
#    quick mode), with an empty cache for every run, beside
#    `git clone --depth 1` of the same repository;
# 2. `velum get` of a theme with a long history of large files (200 commits
#    rewriting 1 MB images; 5 in quick mode) beside `git clone --depth 1`:
#    time, and bytes left on disk;
# 3. `velum reapply` of an unchanged, already cached theme (one profile)
#    beside one `git ls-remote`, for SimpleFox and Lepton (SimpleFox alone in
#    quick mode), each installed by its catalog name and by its address.
# Usage: bench/get.sh [path/to/velum]
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
velum=$(velum_binary "${1:-}")
export HOME=$work/home
mkdir -p "$HOME"
srv=$work/srv

# name OWNER REPO: the catalog name of a gallery theme.
themes=("simplefox migueravila SimpleFox")
quick || themes+=("lepton black7375 Firefox-UI-Fix" "ff-ultima soulhotel FF-ULTIMA")
for entry in "${themes[@]}"; do
  read -r _ owner repo <<<"$entry"
  serve_gallery "$srv" "$owner" "$repo"
done

# A theme whose history is much larger than its files: commits each
# rewriting one of three 1 MB images (about 200 MB of history, 3 MB of tree).
history=$srv/owner/history
mkdir -p "$history/images"
printf 'name: History\nuserChrome: userChrome.css\n' >"$history/velum.yaml"
echo '#nav-bar { color: red; }' >"$history/userChrome.css"
quiet git -C "$history" init -q -b main
for i in $(seq 1 "$(pick 200 5)"); do
  head -c 1048576 /dev/urandom >"$history/images/image-$((i % 3)).png"
  quiet git -C "$history" add -A
  quiet git -C "$history" -c user.name=bench -c user.email=bench@example.com commit -q -m "images $i"
done
quiet git -C "$history" -c pack.window=0 repack -a -d -q

start_git_daemon "$srv" -c uploadpack.allowFilter=true -c uploadpack.allowAnySHA1InWant=true

for entry in "${themes[@]}"; do
  read -r name owner repo <<<"$entry"
  url=https://github.com/$owner/$repo
  quiet "$velum" get "$name"  # check that it works before timing it
  compare --prepare "rm -rf '$HOME/.cache/velum' '$work/clone'" \
    "velum get $name vs git clone --depth 1" \
    "velum get" "'$velum' get $name" \
    "git clone --depth 1" "git clone -q --depth 1 '$url' '$work/clone'"
done

hurl=${VELUM_GIT_HOST}owner/history
compare --runs "$(pick 10 3)" --warmup 1 --prepare "rm -rf '$HOME/.cache/velum' '$work/shallow'" \
  "velum get of a long history ($(pick 200 5) commits of 1 MB images) vs git clone --depth 1" \
  "velum get" "'$velum' get owner/history" \
  "git clone --depth 1" "git clone -q --depth 1 '$hurl' '$work/shallow'"
rm -rf "$HOME/.cache/velum" "$work/shallow"
quiet "$velum" get owner/history
quiet git clone -q --depth 1 "$hurl" "$work/shallow"
in_cache=$(du -sb "$HOME/.cache/velum/history/_" | cut -f1)
shallow=$(du -sb "$work/shallow" | cut -f1)
figure "bytes on disk after velum get of the long history: velum $in_cache," \
  "git clone --depth 1 $shallow, ratio $(awk -v a="$in_cache" -v b="$shallow" 'BEGIN { printf "%.2f", a / b }')" \
  "(the full history: $(du -sb "$history/.git" | cut -f1))"

# Reapply of an unchanged theme: one profile each, installed once.
for entry in "${themes[@]}"; do
  read -r name owner repo <<<"$entry"
  [[ $name == ff-ultima ]] && continue
  url=https://github.com/$owner/$repo
  for how in name address; do
    profiles=$work/reapply-$name-$how
    make_profile "$profiles/abcd1234.default"
    theme=$name
    [[ $how == address ]] && theme=$url
    rm -rf "$HOME/.cache/velum" "$HOME/.config/velum"
    quiet "$velum" use "$theme" -a --profiles-dir "$profiles" --skip-manifest-source
    quiet "$velum" reapply --profiles-dir "$profiles"
    compare "velum reapply of an unchanged $name installed by $how vs git ls-remote" \
      "velum reapply" "'$velum' reapply --profiles-dir '$profiles'" \
      "git ls-remote" "git ls-remote '$url'"
  done
done
