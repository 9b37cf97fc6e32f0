#!/usr/bin/env bash
# Checks that each library in CMakeLists.txt names exactly the velum_* libraries
# of the src/ folders its sources (tests left out) include, and links exactly
# the packaged libraries whose headers they include, so that the build graph
# says what the code says. Prints each difference; exits 1 on any.
#   tools/check-deps.sh [SOURCE_DIR]
set -euo pipefail
top=${1:-$(dirname "$0")/..}
cd "$top"

# Packaged libraries, known by the header that stands for them.
PACKAGED="fmt/ fmt::fmt
utf8proc.h PkgConfig::UTF8PROC
re2/ PkgConfig::RE2
cmark-gfm PkgConfig::CMARK
yaml-cpp/ yaml-cpp
nlohmann/ nlohmann_json::nlohmann_json
docopt docopt_s"

status=0
while read -r name deps; do
  deps=" $deps "
  sources=$(find "src/$name" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) ! -name '*_test.cpp' | sort)
  declared=$(tr ' ' '\n' <<<"$deps" | sed -n 's/^velum_\(.*\)/\1\//p')
  used=""
  if [ -n "$sources" ]; then
    # shellcheck disable=SC2086
    used=$(sed -n 's/^#include "\([a-z_]*\)\/.*/\1\//p' $sources | grep -vx "$name/" || true)
  fi
  while read -r header link; do
    [[ $deps == *" $link "* ]] && declared+=$'\n'"$link"
    # shellcheck disable=SC2086
    if [ -n "$sources" ] && grep -q "^#include <$header" $sources; then used+=$'\n'"$link"; fi
  done <<<"$PACKAGED"
  declared=$(grep . <<<"$declared" | sort -u || true)
  used=$(grep . <<<"$used" | sort -u || true)
  for m in $(comm -13 <(echo "$declared") <(echo "$used")); do
    case $m in
      */) echo "src/$name includes $m but velum_$name does not name velum_${m%/}" ;;
      *) echo "src/$name includes the headers of $m but velum_$name does not link it" ;;
    esac
    status=1
  done
  for e in $(comm -23 <(echo "$declared") <(echo "$used")); do
    case $e in
      */) echo "velum_$name names velum_${e%/} but nothing in src/$name includes $e" ;;
      *) echo "velum_$name links $e but nothing in src/$name includes its headers" ;;
    esac
    status=1
  done
done < <(sed -n 's/^velum_module(\([a-z_]*\)\( DEPS\)\{0,1\}\(.*\))$/\1 \3/p' CMakeLists.txt)

modules=$(sed -n 's/^velum_module(\([a-z_]*\).*/\1/p' CMakeLists.txt | sort)
folders=$(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
for f in $(comm -13 <(echo "$modules") <(echo "$folders")); do
  echo "src/$f has no velum_module line in CMakeLists.txt"
  status=1
done
[ $status -eq 0 ] && echo "library dependencies match the includes"
exit $status
