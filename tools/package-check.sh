#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would get it:
#   tools/package-check.sh [BUILD_DIR]     (default: build)
# The package's metadata and contents are checked, every shared library the
# binary needs must come from a package it depends on, and then the package is
# installed and the installed velum runs `version` and `get owner/repo`
# against a git daemon on 127.0.0.1 that this script starts and stops.
# As root with CI=true the package is installed on this machine with apt-get
# (and removed again afterwards if it was not installed before); otherwise it
# is unpacked into a throwaway root with dpkg -x.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
tmp=$(mktemp -d)
daemon_pid=""
remove_package=false

cleanup() {
    if [[ -n $daemon_pid ]]; then
        kill "$daemon_pid" 2>/dev/null || true
        wait "$daemon_pid" 2>/dev/null || true
    fi
    if $remove_package; then
        DEBIAN_FRONTEND=noninteractive dpkg --purge velum >/dev/null 2>&1 || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

passed=0
failed=0
check() { # NAME COMMAND...
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok   $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name"
    fi
}

# 1. Build the package.
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -G Ninja >/dev/null
fi
# The package holds only the binary, the manual page and the completions.
cmake --build "$build" --target velum >/dev/null
rm -f "$build"/velum_*.deb
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || {
    cat "$tmp/cpack.log"
    echo "package-check: cpack failed"
    exit 1
}
debs=("$build"/velum_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    echo "package-check: expected one velum_*.deb in $build, found: ${debs[*]}"
    exit 1
fi
deb=$(realpath "${debs[0]}")
echo "package: $deb"

# 2. Metadata and contents.
field() { dpkg-deb -f "$deb" "$1"; }
version=$("$build/velum" version)
check "Package is velum" test "$(field Package)" = velum
check "Version is $version" test "$(field Version)" = "$version"
check "Section is utils" test "$(field Section)" = utils
check "Maintainer" test "$(field Maintainer)" = "velum developers <velum@localhost>"
check "Description has a summary line" test -n "$(field Description | head -n 1)"
depends=$(field Depends)
echo "Depends: $depends"
# The package names of the Depends field, alternatives included.
depends_names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//; s/:.*//' | grep . | sort -u)
for needed in git bash libcurl4 libzip4; do
    check "depends on $needed" grep -qx "$needed" <<<"$depends_names"
done
check "does not depend on wget" bash -c '! grep -qx wget <<<"$1"' _ "$depends_names"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/bin/velum ./usr/share/man/man1/velum.1.gz ./usr/share/bash-completion/completions/velum \
    ./usr/share/zsh/vendor-completions/_velum ./usr/share/fish/vendor_completions.d/velum.fish \
    ./usr/share/doc/velum/copyright; do
    check "contains ${f#.}" grep -qx -- "$f" <<<"$contents"
done

# 3. Every shared library the binary links against, and libcurl and libzip,
# which it opens at run time, belongs to a package of Depends (the libraries those
# need are their packages' business).
root=$tmp/root
dpkg -x "$deb" "$root"
libs_covered() {
    local ok=0 soname path owner
    local resolved
    resolved=$(ldd "$root/usr/bin/velum")
    for soname in $(readelf -d "$root/usr/bin/velum" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p') \
        libcurl.so.4 libzip.so.4; do
        path=$(awk -v n="$soname" '$1 == n && $3 ~ /^\// {print $3}' <<<"$resolved")
        [[ -n $path ]] || path=$(/sbin/ldconfig -p | awk -v n="$soname" '$1 == n {print $NF; exit}')
        owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null) || {
            echo "  $soname ($path) belongs to no package"
            ok=1
            continue
        }
        owner=${owner%%:*}
        if ! grep -qx "$owner" <<<"$depends_names"; then
            echo "  $soname (from $owner) is not covered by Depends"
            ok=1
        fi
    done
    return $ok
}
check "the shared libraries come from Depends" libs_covered

# 4. Install it.
if [[ ${CI:-} == true && $(id -u) -eq 0 ]]; then
    dpkg-query -W -f='${Status}' velum 2>/dev/null | grep -q 'install ok installed' || remove_package=true
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$tmp/apt.log" 2>&1 || {
        cat "$tmp/apt.log"
        echo "package-check: apt-get install failed"
        exit 1
    }
    velum=/usr/bin/velum
    man_dir=/usr/share/man/man1
    echo "installed with apt-get: $velum"
else
    velum=$root/usr/bin/velum
    man_dir=$root/usr/share/man/man1
    echo "unpacked into $root"
fi

# 5. The installed velum works.
home=$tmp/home
mkdir -p "$home"
check "velum version" test "$(env HOME="$home" "$velum" version)" = "$version"
check "velum --help prints the usage" grep -q '^Usage:' <(env HOME="$home" "$velum" --help)
if command -v man >/dev/null; then
    check "man -l renders the installed page" test -n "$(MANWIDTH=80 man -l "$man_dir/velum.1.gz" 2>/dev/null)"
fi

# A theme repository served by git daemon, fetched with the shorthand.
served=$tmp/served
mkdir -p "$served/owner/repo"
(
    cd "$served/owner/repo"
    git init -q
    printf 'name: repo\nuserChrome: userChrome.css\n' >velum.yaml
    printf '#nav-bar { color: red; }\n' >userChrome.css
    git add velum.yaml userChrome.css
    git -c user.name=velum -c user.email=velum@localhost commit -q -m theme
)
git_daemon=$(git --exec-path)/git-daemon
port=""
for _ in 1 2 3 4 5; do
    candidate=$((20000 + RANDOM % 40000))
    "$git_daemon" --export-all --base-path="$served" --listen=127.0.0.1 --port="$candidate" \
        --reuseaddr >"$tmp/daemon.log" 2>&1 &
    daemon_pid=$!
    for _ in $(seq 50); do
        if git ls-remote "git://127.0.0.1:$candidate/owner/repo" >/dev/null 2>&1; then
            port=$candidate
            break
        fi
        kill -0 "$daemon_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ -n $port ]] && break
    kill "$daemon_pid" 2>/dev/null || true
    wait "$daemon_pid" 2>/dev/null || true
    daemon_pid=""
done
if [[ -z $port ]]; then
    cat "$tmp/daemon.log"
    echo "package-check: git daemon did not start"
    exit 1
fi

get_output=$(env HOME="$home" VELUM_GIT_HOST="git://127.0.0.1:$port/" "$velum" get owner/repo 2>&1) &&
    get_status=0 || get_status=$?
printf '  | %s\n' "${get_output//$'\n'/$'\n'  | }"
check "velum get owner/repo exits 0" test "$get_status" -eq 0
check "velum get owner/repo reports the download" grep -q 'Downloaded' <<<"$get_output"
check "the theme is in the cache" test -f "$home/.cache/velum/repo/_/userChrome.css"

echo "package-check: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
