#!/usr/bin/env bash
# Tests tools/windows/package.sh with a stand-in velum.exe: the zip's name and
# contents, the Scoop manifest's version, hash and addresses, and that the
# same input gives the same zip.
#   tests/windows/package_test.sh
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok    $what"
  else
    echo "FAIL  $what"
    failed=1
  fi
}

for tool in zip unzip python3 sha256sum; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed"
    exit 77
  }
done

version=$(sed -n 's/^project(velum VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=velum-$version-windows-x86_64
mkdir -p "$tmp/build"
printf 'MZ stand-in\n' >"$tmp/build/velum.exe"

"$root/tools/windows/package.sh" "$tmp/build" "$tmp/out" >"$tmp/log" 2>&1
check "package.sh succeeds" test $? -eq 0
check "the zip is named after the version" test -f "$tmp/out/$name.zip"
listing=$(unzip -Z1 "$tmp/out/$name.zip" 2>/dev/null | LC_ALL=C sort)
expected=$(printf '%s\n' "$name/LICENSE" "$name/README.md" "$name/completions/velum.ps1" \
  "$name/licences/THIRD-PARTY.txt" "$name/velum.exe" | LC_ALL=C sort)
check "the zip holds velum.exe, README, LICENSE, licences and the PowerShell completion" \
  test "$listing" = "$expected"
check "velum.exe is the build's" \
  test "$(unzip -p "$tmp/out/$name.zip" "$name/velum.exe")" = "MZ stand-in"
check "the zip's LICENSE is velum's MIT licence" \
  grep -q "the velum authors" <(unzip -p "$tmp/out/$name.zip" "$name/LICENSE")
check "the licence notices name libcurl" \
  grep -q libcurl <(unzip -p "$tmp/out/$name.zip" "$name/licences/THIRD-PARTY.txt")

hash=$(sha256sum "$tmp/out/$name.zip" | cut -d' ' -f1)
field() {
  python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' \
    "$tmp/out/velum.json" "$1"
}
check "the Scoop manifest has the version" test "$(field 'm["version"]')" = "$version"
check "the Scoop manifest has the zip's SHA-256" \
  test "$(field 'm["architecture"]["64bit"]["hash"]')" = "$hash"
check "the Scoop manifest's address ends in the zip's name" \
  test "$(field 'm["architecture"]["64bit"]["url"].rsplit("/",1)[1]')" = "$name.zip"
check "the Scoop manifest unpacks the zip's folder" \
  test "$(field 'm["architecture"]["64bit"]["extract_dir"]')" = "$name"
check "the Scoop manifest names the MIT licence" test "$(field 'm["license"]')" = MIT
check "the Scoop manifest runs velum.exe" test "$(field 'm["bin"]')" = velum.exe
check "the autoupdate address has the \$version pattern" \
  grep -q '\$version' <(field 'm["autoupdate"]["architecture"]["64bit"]["url"]')

VELUM_RELEASE_URL='https://example.test/v$version/x-$version.zip' \
  "$root/tools/windows/package.sh" "$tmp/build" "$tmp/out2" >/dev/null 2>&1
check "the same build gives the same zip" cmp -s "$tmp/out/$name.zip" "$tmp/out2/$name.zip"
check "VELUM_RELEASE_URL sets the address" \
  grep -q "https://example.test/v$version/x-$version.zip" "$tmp/out2/velum.json"

exit $failed
