#!/usr/bin/env bash
# `velum use` of a cached theme beside copying its files by hand:
# 1. a catalog theme laid out like the popular ones (600 files, about 3 MB;
#    60 in quick mode) into two profiles, every question answered by
#    options, beside `cp -r` of the same files into both;
# 2. `velum use simplefox -a` (the gallery's SimpleFox, already in the
#    cache) into one profile beside `cp -r` of its chrome folder;
# 3. the same into N profiles (50, 100 and 200; 5, 10 and 20 in quick mode):
#    CPU time, and how the cost of one more profile grows with N (1.00 when
#    the cost is linear in N).
# Every run starts from profiles that hold only their prefs.js.
# Usage: bench/use.sh [path/to/velum]
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
velum=$(velum_binary "${1:-}")
export HOME=$work/home
mkdir -p "$HOME"

# reset_profiles FOLDER: every profile in FOLDER back to its prefs.js alone.
reset_profiles() {
  local profile
  for profile in "$1"/*/; do
    rm -rf "$profile"
    make_profile "$profile"
  done
}

# A theme laid out like the popular ones: chrome/ with stylesheets importing
# more CSS, icons in nested folders, and a user.js.
repo=$work/repo
mkdir -p "$repo/chrome/css" "$repo/chrome/icons"
for i in $(seq 1 "$(pick 100 10)"); do
  head -c 8000 /dev/urandom | base64 >"$repo/chrome/css/part-$i.css"
  echo "@import url(css/part-$i.css);" >>"$repo/chrome/userChrome.css"
done
cp "$repo/chrome/userChrome.css" "$repo/chrome/userContent.css"
for d in $(seq 1 "$(pick 20 2)"); do
  mkdir -p "$repo/chrome/icons/set-$d"
  for i in $(seq 1 25); do head -c 3000 /dev/urandom | base64 >"$repo/chrome/icons/set-$d/icon-$i.svg"; done
done
echo 'user_pref("browser.compactmode.show", true);' >"$repo/user.js"
echo 'name: bench' >"$repo/velum.yaml"
quiet git -C "$repo" init -q -b main
quiet git -C "$repo" add -A
quiet git -C "$repo" -c user.name=bench -c user.email=bench@example.com commit -q -m theme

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
two=$work/two
make_profile "$two/aaaaaaaa.one"
make_profile "$two/bbbbbbbb.two"
a=$two/aaaaaaaa.one b=$two/bbbbbbbb.two
quiet "$velum" get bench  # into the cache once; every run below reuses it
theme=$HOME/.cache/velum/bench/_
[[ -d $theme/chrome ]] || fail "the theme is not in the cache at $theme"
files=$(find "$theme/chrome" -type f | wc -l)

compare --prepare "reset_profiles $two" \
  "velum use of a cached theme ($files files) into 2 profiles vs cp -r into both" \
  "velum use" "'$velum' use bench --profiles '$a,$b' --skip-manifest-source" \
  "cp -r" "cp -r '$theme/chrome' '$a/chrome' && cp '$theme/user.js' '$a/user.js' && cp -r '$theme/chrome' '$b/chrome' && cp '$theme/user.js' '$b/user.js'"

# SimpleFox from the gallery, by its catalog name.
serve_gallery "$work/srv" migueravila SimpleFox
start_git_daemon "$work/srv"
quiet "$velum" get simplefox
simplefox=$HOME/.cache/velum/simplefox/_
[[ -d $simplefox/chrome ]] || fail "SimpleFox is not in the cache at $simplefox"
one=$work/one
make_profile "$one/abcd1234.default"
compare --prepare "reset_profiles $one" \
  "velum use simplefox -a (cached), 1 profile, vs cp -r of its chrome folder" \
  "velum use" "'$velum' use simplefox -a --profiles-dir '$one' --skip-manifest-source" \
  "cp -r" "cp -r '$simplefox/chrome' '$one/abcd1234.default/chrome'"

# The same into many profiles: CPU time by number of profiles.
declare -A cpu
sizes=$(pick "50 100 200" "5 10 20")
for n in $sizes; do
  many=$work/many-$n
  for i in $(seq 1 "$n"); do make_profile "$many/$(printf 'p%07d' "$i").default"; done
  cpu[$n]=$(measure --cpu --runs "$(pick 5 2)" --prepare "reset_profiles $many" \
    "use into $n" "'$velum' use simplefox -a --profiles-dir '$many' --skip-manifest-source")
  rm -rf "$many"
done
read -r n1 n2 n3 <<<"$sizes"
line=""
for n in $sizes; do line+="$n profiles $(ms "${cpu[$n]}") ms, "; done
figure "velum use simplefox -a, CPU time by number of profiles: ${line%, }" \
  "(median of $(pick 5 2) runs each)"
growth=$(awk -v c1="${cpu[$n1]}" -v c2="${cpu[$n2]}" -v c3="${cpu[$n3]}" \
  -v n1="$n1" -v n2="$n2" -v n3="$n3" \
  'BEGIN { m1 = (c2 - c1) / (n2 - n1); m2 = (c3 - c2) / (n3 - n2)
           printf "%.2f ms per profile from %d to %d, %.2f ms from %d to %d, ratio %.2f",
             m1 / 1000, n1, n2, m2 / 1000, n2, n3, (m1 > 0) ? m2 / m1 : 0 }')
figure "velum use simplefox -a, CPU cost of one more profile: $growth"
