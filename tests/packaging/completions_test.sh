#!/usr/bin/env bash
# Tests the shell completions against a throwaway home folder that holds a
# theme catalog and a profiles folder.
#   completions_test.sh bash|zsh|fish SOURCE_DIR VELUM_BINARY
# Exits 77 (skipped) when the shell is not installed.
set -uo pipefail

shell=$1
src=$2
velum=$3

if ! command -v "$shell" >/dev/null 2>&1; then
    echo "SKIP: $shell is not installed"
    exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
home=$tmp/home
mkdir -p "$home/.config/velum/themes" "$home/.mozilla/firefox/abcd1234.default-release" \
    "$home/.mozilla/firefox/zzzz9999.work" "$home/.mozilla/firefox/Crash Reports" \
    "$tmp/other/abcd5678.other"
: >"$home/.mozilla/firefox/abcd1234.default-release/prefs.js"
for f in nord.yaml nordic.yml materia.yaml materia.yml "my theme.yaml" README.md x.YAML; do
    : >"$home/.config/velum/themes/$f"
done
mkdir "$home/.config/velum/themes/folder.yaml"
export HOME=$home
unset XDG_CONFIG_HOME
cd "$tmp" || exit 1

# A theme with two options installed into one profile; the option names come
# from `velum options --names`, found on PATH only for the cases of `set`.
mkdir -p "$tmp/theme" "$tmp/bin"
printf '@media -moz-pref("t.navbar.position", "bottom") {}\n@media -moz-pref("t.tabs.hide") {}\n' \
    >"$tmp/theme/userChrome.css"
"$velum" use "$tmp/theme" --profiles=abcd1234.default-release --skip-manifest-source >/dev/null ||
    { echo "FAIL: couldn't install the test theme"; exit 1; }
ln -s "$velum" "$tmp/bin/velum"

passed=0
failed=0
expect() { # NAME EXPECTED ACTUAL
    if [[ $2 == "$3" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL %s\n  expected: [%s]\n  actual:   [%s]\n' "$1" "$2" "$3"
    fi
}

# The commands and long options of the usage text, sorted, one a line.
usage=$("$velum" --help)
usage_commands=$(sed -n 's/^\tvelum \(\[options\] \)\{0,1\}\([a-z]*\).*/\2/p' <<<"$usage" | sort -u)
usage_options=$( (grep -o -- '--[a-z-]*' <<<"$usage" | grep -v -- '^--$' | sort -u; echo --help) | sort -u)
[[ -n $usage_commands && -n $usage_options ]] || { echo "FAIL: no commands or options in the usage text"; exit 1; }

case $shell in
bash)
    file=$src/completions/velum.bash
    # shellcheck source=/dev/null
    source "$file"
    expect "complete -p velum" "complete -F _velum velum" "$(complete -p velum)"

    # The candidates for a command line whose last word is being completed,
    # sorted, separated by spaces. bash splits "--profiles=X" at "=", as
    # readline does with the default COMP_WORDBREAKS.
    complete_line() {
        local line=$1
        COMP_LINE=$line
        COMP_POINT=${#line}
        read -r -a COMP_WORDS <<<"${line//=/ = }"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _velum velum "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
    }

    cases=(
        "velum u|update use"
        "velum |$(paste -sd ' ' <<<"$usage_commands")"
        "velum -a |$(paste -sd ' ' <<<"$usage_commands")"
        "velum version m|major minor"
        "velum version |major minor patch"
        "velum version x |"
        "velum use no|nord nordic"
        "velum -a get ma|materia"
        "velum use my|my\\ theme"
        "velum use fo|folder"
        "velum use Rea|"
        "velum use nord |"
        "velum cache |clear"
        "velum --profiles-dir /tmp use n|nord nordic"
        "velum -p x use n|nord nordic"
        "velum -p |abcd1234.default-release zzzz9999.work"
        "velum --profiles=abcd1234.default-release,z|abcd1234.default-release,zzzz9999.work"
        "velum --profiles-dir $tmp/other use x -p a|abcd5678.other"
        "velum --profiles-dir=$tmp/other --profiles |abcd5678.other"
        "velum --profiles-dir $tmp/oth|$tmp/other"
        "velum update --schedule |daily off weekly"
        "velum update --schedule=w|weekly"
        "velum --schedule daily up|update"
        "velum version -|--help -h"
    )
    for c in "${cases[@]}"; do
        expect "${c%%|*}<TAB>" "${c#*|}" "$(complete_line "${c%%|*}")"
    done

    set_cases=(
        "velum set t.n|t.navbar.position="
        "velum set |t.navbar.position= t.tabs.hide="
        "velum -a set t.tabs.hide=on t.|t.navbar.position= t.tabs.hide="
        "velum set t.navbar.position=b|"
    )
    for c in "${set_cases[@]}"; do
        expect "${c%%|*}<TAB>" "${c#*|}" "$(PATH=$tmp/bin:$PATH complete_line "${c%%|*}")"
    done

    # Every long option of the usage text, and nothing else, is offered.
    expect "velum use --<TAB> (the usage text's options)" \
        "$(sed 's/^--profiles$/--profiles=/; s/^--profiles-dir$/--profiles-dir=/; s/^--browser$/--browser=/; s/^--color$/--color=/; s/^--schedule$/--schedule=/' <<<"$usage_options" |
            sort | paste -sd ' ')" \
        "$(complete_line "velum use --")"
    ;;
zsh)
    file=$src/completions/_velum
    if zsh -n "$file"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL zsh -n"; fi
    expect "#compdef line" "#compdef velum" "$(head -n 1 "$file")"
    # Every command and long option of the usage text is known.
    for word in $usage_commands $usage_options; do
        if grep -q -- "[\"'{,]${word}[:=+\[',}]" "$file"; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "FAIL zsh completion lacks $word"
        fi
    done
    ;;
fish)
    file=$src/completions/velum.fish
    if fish -n "$file"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL fish -n"; fi
    # fish can run its completions without a terminal: complete -C LINE.
    complete_line() {
        # shellcheck disable=SC2016 # fish expands $argv
        fish -c 'source $argv[1]; complete -C$argv[2]' "$file" "$1" | cut -f1 | sort | paste -sd ' '
    }
    cases=(
        "velum u|update use"
        "velum |$(paste -sd ' ' <<<"$usage_commands")"
        "velum version m|major minor"
        "velum use no|nord nordic"
        "velum -a get ma|materia"
        "velum use my|my theme"
        "velum cache |clear"
        "velum -p x use n|nord nordic"
        "velum -p |abcd1234.default-release zzzz9999.work"
        "velum --profiles=abcd1234.default-release,z|--profiles=abcd1234.default-release,zzzz9999.work"
        "velum --profiles-dir $tmp/other use x -p a|abcd5678.other"
        "velum version -|--help -h"
    )
    for c in "${cases[@]}"; do
        expect "${c%%|*}<TAB>" "${c#*|}" "$(complete_line "${c%%|*}")"
    done
    expect "velum use --<TAB> (the usage text's options)" "$(paste -sd ' ' <<<"$usage_options")" \
        "$(complete_line "velum use --")"
    expect "velum set t.n<TAB>" "t.navbar.position=" "$(PATH=$tmp/bin:$PATH complete_line "velum set t.n")"
    ;;
*)
    echo "unknown shell $shell"
    exit 2
    ;;
esac

echo "$shell completions: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
