#!/usr/bin/env bash
# Installs the build into a throwaway prefix (cmake --install) and checks the
# install tree: the binary runs, the manual page and the three completions lie
# where man and the shells look for them, and the licence is where Debian
# keeps a package's.
#   install_test.sh BUILD_DIR
set -uo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
    cat "$prefix/install.log"
    echo "FAIL cmake --install"
    exit 1
fi

passed=0
failed=0
check() { # NAME COMMAND...
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name"
    fi
}

for f in bin/velum share/man/man1/velum.1.gz share/bash-completion/completions/velum \
    share/zsh/vendor-completions/_velum share/fish/vendor_completions.d/velum.fish \
    share/doc/velum/copyright; do
    check "$f is installed" test -s "$prefix/$f"
done
check "the copyright file names velum's MIT (Expat) licence" \
    grep -qx 'License: Expat' "$prefix/share/doc/velum/copyright"
check "the copyright file holds the licence text" \
    grep -q 'Permission is hereby granted' "$prefix/share/doc/velum/copyright"
check "bin/velum is executable" test -x "$prefix/bin/velum"
check "the installed velum runs" test "$(HOME=$prefix "$prefix/bin/velum" version)" = "$(HOME=$prefix "$build/velum" version)"
check "the manual page is gzip-compressed mdoc" \
    grep -q '^\.Dt VELUM 1$' <(gzip -dc "$prefix/share/man/man1/velum.1.gz")
check "the installed bash completion registers velum" \
    test "$(bash -c 'source "$1"; complete -p velum' _ "$prefix/share/bash-completion/completions/velum")" \
    = "complete -F _velum velum"

echo "install tree: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
