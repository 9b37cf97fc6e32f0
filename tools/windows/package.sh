#!/usr/bin/env bash
# Packs the Windows build for distribution:
#
#   tools/windows/package.sh BUILD_DIR OUTDIR
#
# makes OUTDIR/velum-VERSION-windows-x86_64.zip, which holds one folder
# velum-VERSION-windows-x86_64\ with velum.exe, README.md, the licence texts
# (velum's own MIT licence, LICENSE, and the notices of the libraries linked
# into velum.exe) and completions\velum.ps1; and OUTDIR/velum.json, a
# Scoop manifest for that zip (its SHA-256, and the address a release on the
# project's forge would give it: VELUM_HOMEPAGE, and VELUM_RELEASE_URL for
# the address pattern, $version standing for the version).
# VERSION is the one of CMakeLists.txt's project() line.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUTDIR" >&2
  exit 2
fi
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
OUT=$(cd "$2" && pwd)

die() {
  echo "package: $*" >&2
  exit 1
}
command -v zip >/dev/null || die "zip is needed and not found"
[ -f "$BUILD/velum.exe" ] || die "no $BUILD/velum.exe: build it first (./dev cross windows)"

VERSION=$(sed -n 's/^project(velum VERSION \([0-9][0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$VERSION" ] || die "no version in the project() line of CMakeLists.txt"
NAME=velum-$VERSION-windows-x86_64
ZIP=$OUT/$NAME.zip
# The project's home on its forge and where its releases lie; the project
# names no address of its own yet, so both can be given.
HOMEPAGE=${VELUM_HOMEPAGE:-https://github.com/velum-themes/velum}
URL_PATTERN=${VELUM_RELEASE_URL:-$HOMEPAGE/releases/download/v\$version/velum-\$version-windows-x86_64.zip}

STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
DIR=$STAGE/$NAME
mkdir -p "$DIR/completions" "$DIR/licences"

cp "$BUILD/velum.exe" "$DIR/velum.exe"
cp "$ROOT/README.md" "$DIR/README.md"
cp "$ROOT/completions/velum.ps1" "$DIR/completions/velum.ps1"

# velum's own licence.
[ -f "$ROOT/LICENSE" ] || die "no LICENSE in $ROOT"
cp "$ROOT/LICENSE" "$DIR/LICENSE"

# The libraries built into velum.exe, with the Debian copyright files that
# carry their licences (the same sources the Windows build is made from).
NOTICES=$DIR/licences/THIRD-PARTY.txt
{
  printf 'velum.exe is linked statically with the libraries below. Their licences follow.\n\n'
  for entry in \
    "libcurl:libcurl4" "libzip:libzip4" "zlib:zlib1g" "RE2:libre2-9" "yaml-cpp:libyaml-cpp0.7" \
    "{fmt}:libfmt9" "utf8proc:libutf8proc2" "cmark-gfm:libcmark-gfm-dev" \
    "docopt.cpp:libdocopt-dev" "nlohmann-json:nlohmann-json3-dev" \
    "Mustache (kainjow):libkainjow-mustache-dev" \
    "MinGW-w64 runtime and winpthreads:mingw-w64-common" \
    "GCC runtime libraries (libstdc++, libgcc):gcc-mingw-w64-base"; do
    library=${entry%%:*}
    package=${entry#*:}
    printf '==============================================================================\n'
    printf '%s (Debian package %s)\n' "$library" "$package"
    printf '==============================================================================\n\n'
    if [ -f "/usr/share/doc/$package/copyright" ]; then
      cat "/usr/share/doc/$package/copyright"
    else
      echo "package: warning: no /usr/share/doc/$package/copyright for $library" >&2
      printf '(the licence text was not found on the build machine)\n'
    fi
    printf '\n'
  done
} >"$NOTICES"

# Windows line ends for the texts people open in Notepad; the README stays as
# it is (Markdown).
sed -i 's/$/\r/' "$NOTICES" "$DIR/LICENSE"

rm -f "$ZIP"
# Fixed times and order, so that the same build gives the same zip.
find "$DIR" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-0}" {} +
(cd "$STAGE" && find "$NAME" -print | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "$ZIP")

HASH=$(sha256sum "$ZIP" | cut -d' ' -f1)
URL=${URL_PATTERN//\$version/$VERSION}
python3 - "$OUT/velum.json" "$VERSION" "$URL" "$HASH" "$NAME" "$URL_PATTERN" "$HOMEPAGE" <<'EOF'
import json, sys
path, version, url, digest, folder, pattern, homepage = sys.argv[1:]
manifest = {
    "version": version,
    "description": "Installs and manages Firefox user-interface themes (userChrome.css) in your profiles",
    "homepage": homepage,
    "license": "MIT",
    "notes": "Themes whose hooks run commands need Git for Windows (its bash.exe); git itself is optional.",
    "suggest": {"Git for Windows": "git"},
    "architecture": {
        "64bit": {"url": url, "hash": digest, "extract_dir": folder},
    },
    "bin": "velum.exe",
    "checkver": {"github": homepage},
    "autoupdate": {
        "architecture": {
            "64bit": {
                "url": pattern,
                "extract_dir": folder.replace(version, "$version"),
            }
        }
    },
}
with open(path, "w", encoding="utf-8", newline="\n") as f:
    json.dump(manifest, f, indent=4, ensure_ascii=False)
    f.write("\n")
EOF

echo "$ZIP"
echo "$OUT/velum.json"
