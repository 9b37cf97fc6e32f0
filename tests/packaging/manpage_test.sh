#!/usr/bin/env bash
# Checks the manual page: it formats without a warning (mandoc's linter,
# groff with all warnings, and man -l at 80 columns), and it documents every
# command and option of the usage text, the environment variables, the files
# and the version.
#   manpage_test.sh SOURCE_DIR VELUM_BINARY
set -uo pipefail

page=$1/docs/velum.1
velum=$2

passed=0
failed=0
check() { # NAME COMMAND...: passes when COMMAND succeeds
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name"
    fi
}
# Succeeds when COMMAND prints nothing (on either stream) and exits 0.
quiet() {
    local out
    out=$("$@" 2>&1) || { printf '%s\n' "$out"; return 1; }
    [[ -z $out ]] || { printf '%s\n' "$out"; return 1; }
}

formatters=0
if command -v mandoc >/dev/null; then
    formatters=$((formatters + 1))
    check "mandoc -T lint -W warning" quiet mandoc -T lint -W warning "$page"
    # Style messages too, but for those that depend on the manuals and the
    # manual database installed on this machine.
    lint_style() {
        local out
        out=$(mandoc -T lint -W style "$page" 2>&1 |
            grep -v -e 'referenced manual not found' -e 'mandoc\.db' -e 'makewhatis')
        [[ -z $out ]] || { printf '%s\n' "$out"; return 1; }
    }
    check "mandoc -T lint -W style" lint_style
fi
if command -v groff >/dev/null; then
    formatters=$((formatters + 1))
    check "groff -wall -mandoc" quiet groff -wall -mandoc -Tutf8 -z "$page"
fi
if command -v man >/dev/null; then
    formatters=$((formatters + 1))
    man_render() {
        local out
        out=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null | grep -v -e 'mandoc\.db' -e 'makewhatis')
        [[ -z $out ]] || { printf '%s\n' "$out"; return 1; }
    }
    check "man -l renders without warnings" man_render
fi
if [[ $formatters -eq 0 ]]; then
    echo "SKIP: neither mandoc, groff nor man is installed"
    exit 77
fi

# The text as a reader sees it.
if command -v mandoc >/dev/null; then
    text=$(mandoc -T utf8 "$page" | col -b)
else
    text=$(groff -mandoc -Tutf8 "$page" 2>/dev/null | col -b)
fi

usage=$("$velum" --help)
items=$(
    sed -n 's/^\tvelum \(\[options\] \)\{0,1\}\([a-z]*\).*/\2/p' <<<"$usage"
    grep -o -- '--[a-z-]*' <<<"$usage" | grep -v -- '^--$'
    sed -n 's/^\t\([A-Z_]*\)  .*/\1/p' <<<"$usage"
    # shellcheck disable=SC2088 # the page writes the home folder as ~
    printf '%s\n' -a -p -h major minor patch \
        DEBUG COLORSCHEME VIM_MODE VIM_STYLE EDITOR HOME VELUM_GIT_HOST \
        '~/.config/velum/themes/' '~/.config/velum/currently.yaml' '~/.cache/velum/' velum.yaml \
        'EXIT STATUS' 'MANIFEST FORMAT' 'Woops! An error occured:'
)
while IFS= read -r item; do
    check "the page mentions $item" grep -qF -- "$item" <<<"$text"
done <<<"$items"
# The manifest keys, each as an entry of the manifest list.
for key in velum name by description download branch commit tag firefox userChrome userContent \
    user.js config 'copy from' assets os run message addons variants repository before after; do
    check "the manifest format has $key" grep -qF -- "$key" <<<"$text"
done
check "the footer names the version" grep -q "^\.Os velum $("$velum" version)\$" "$page"

echo "manual page: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
