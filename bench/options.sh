#!/usr/bin/env bash
# `velum options` of a profile with Lepton installed (1.7 MB of stylesheets:
# its userChrome.css and userContent.css and the files they import) beside
# `grep -o` of the preference tests over the same files. Lepton comes from the
# gallery's bundle beside the repository, else from ../shared/realthemes.
# Target: the listing under 100 ms.
# Usage: bench/options.sh [path/to/velum]
set -euo pipefail
cd "$(dirname "$0")/.."
velum=$(realpath "${1:-build/velum}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"

bundle=../shared/gallery/black7375+Firefox-UI-Fix.bundle
if [[ -f $bundle ]]; then
  git clone -q "$bundle" "$work/lepton"
elif [[ -d ../shared/realthemes/lepton ]]; then
  cp -r ../shared/realthemes/lepton "$work/lepton"
else
  echo "no copy of Lepton beside the repository" >&2
  exit 77
fi

profile=$work/profiles/abcd1234.default
mkdir -p "$profile"
"$velum" use "$work/lepton" --profiles "$profile" --skip-manifest-source >/dev/null
chrome=$profile/chrome
files=$(find "$chrome" -maxdepth 2 -name 'lepton*.css' ! -name '*ESR*' | sort | tr '\n' ' ')
files="$chrome/userChrome.css $chrome/userContent.css $files"
echo "stylesheets: $(cat $files | wc -c) bytes in $(wc -w <<<"$files") files"
echo "options listed: $("$velum" options --names --profiles "$profile" | wc -l)"

# The baseline: every test of a preference, each once.
cat >"$work/grep.sh" <<SH
grep -ohE -- '-moz-(bool-)?pref(\(|: *)("[^"]*"|\x27[^\x27]*\x27)' $files | sort -u
SH
echo "grep -o finds: $(bash "$work/grep.sh" | sed -E 's/.*["\x27](.*)["\x27]$/\1/' | sort -u | wc -l) names"
hyperfine -N --warmup 3 --runs 30 \
  "$velum options --json --profiles $profile" \
  "bash $work/grep.sh"
