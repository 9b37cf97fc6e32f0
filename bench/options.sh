#!/usr/bin/env bash
# `velum options --json` of a profile with Lepton installed (about 2 MB of
# stylesheets: its userChrome.css and userContent.css and the files they
# import) beside `grep -o` of the preference tests over the same files and
# `sort -u`. Lepton comes from the gallery beside the repository, else from
# ../shared/realthemes. Target: the listing under 100 ms.
# Usage: bench/options.sh [path/to/velum]
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
velum=$(velum_binary "${1:-}")
export HOME=$work/home
mkdir -p "$HOME"

bundle=$gallery_dir/black7375+Firefox-UI-Fix.bundle
if [[ -f $bundle ]]; then
  quiet git clone -q "$bundle" "$work/lepton"
elif [[ -d ../shared/realthemes/lepton ]]; then
  cp -r ../shared/realthemes/lepton "$work/lepton"
else
  fail "needs a copy of Lepton: neither $bundle nor ../shared/realthemes/lepton is there"
fi

profile=$work/profiles/abcd1234.default
make_profile "$profile"
quiet "$velum" use "$work/lepton" --profiles "$profile" --skip-manifest-source
chrome=$profile/chrome
files=$(find "$chrome" -maxdepth 2 -name 'lepton*.css' ! -name '*ESR*' | sort | tr '\n' ' ')
files="$chrome/userChrome.css $chrome/userContent.css $files"
quiet "$velum" options --names --profiles "$profile"
listed=$(wc -l <"$work/.step.log")
[[ $listed -gt 0 ]] || fail "velum options listed nothing"

# The baseline: every test of a preference, each once.
cat >"$work/grep.sh" <<SH
grep -ohE -- '-moz-(bool-)?pref(\(|: *)("[^"]*"|\x27[^\x27]*\x27)' $files | sort -u
SH
found=$(bash "$work/grep.sh" | sed -E 's/.*["\x27](.*)["\x27]$/\1/' | sort -u | wc -l)
label="velum options --json of Lepton ($(cat $files | wc -c) bytes of stylesheets in"
label+=" $(wc -w <<<"$files") files; $listed options listed, grep finds $found names)"
compare "$label vs grep -o | sort -u" \
  "velum options" "'$velum' options --json --profiles '$profile'" \
  "grep -o | sort -u" "bash '$work/grep.sh'"
