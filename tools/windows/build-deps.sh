#!/usr/bin/env bash
# Cross-builds velum's dependencies for x86_64-w64-mingw32 as static libraries
# into $W/prefix, from Debian's source packages (with Debian's patches).
#   W=build-windows/deps tools/windows/build-deps.sh
# `./dev cross windows` runs it (after installing the toolchain, wine and the
# helper packages) whenever this recipe changes. About 8 minutes on 2 cores;
# curl takes half of it. Adding the deb-src entry needs root (sudo otherwise).
set -euo pipefail
: "${W:?set W to the work folder (src/, build/, prefix/ go there)}"
T=$(dirname "$(readlink -f "$0")")   # this folder: xbuild.sh
W=$(readlink -f "$W")
export W
# A fresh start: nothing of an older recipe is kept.
rm -rf "$W"/src "$W"/build "$W"/prefix
mkdir -p "$W"/src "$W"/build "$W"/prefix
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# 1. Debian source packages: deb-src is not configured by default; add it for the archive
#    that the machine's own "deb" entries already name.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  uri=$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}')
  [ -n "$uri" ] || uri=$(grep -h -m1 -E '^deb ' /etc/apt/sources.list | awk '{print $2}')
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" | "${sudo[@]}" tee /etc/apt/sources.list.d/deb-src.sources >/dev/null
  "${sudo[@]}" apt-get update -qq
fi
cd "$W/src"
# apt-get source extracts and applies Debian's patches (curl: 68 of them, security fixes)
apt-get source -qq re2 yaml-cpp libzip curl utf8proc cmark-gfm fmtlib

# 2. RE2: Debian strips the generated tables (+dfsg); regenerate from unicode-data
( cd re2-20220601+dfsg && perl re2/make_perl_groups.pl > re2/perl_groups.cc \
  && python3 re2/make_unicode_casefold.py > re2/unicode_casefold.cc \
  && python3 re2/make_unicode_groups.py > re2/unicode_groups.cc )

# 3. Builds (xbuild.sh NAME SRC [cmake args]: configure+build+install with the toolchain file)
X="$T/xbuild.sh"
ZLIB=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
$X re2       re2-20220601+dfsg       -DRE2_BUILD_TESTING=OFF
$X yaml-cpp  yaml-cpp-0.7.0+dfsg     -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF
$X libzip    libzip-1.7.3            -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF "${ZLIB[@]}"
$X curl      curl-7.88.1             -DBUILD_CURL_EXE=ON -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON \
  -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF \
  -DUSE_WIN32_IDN=ON -DCURL_ZLIB=ON -DBUILD_TESTING=OFF -DCURL_DISABLE_LDAP=ON "${ZLIB[@]}"
$X utf8proc  utf8proc-2.8.0          -DUTF8PROC_ENABLE_TESTING=OFF
$X fmt       fmtlib-9.1.0+ds1        -DFMT_TEST=OFF -DFMT_DOC=OFF
$X cmark-gfm cmark-gfm-0.29.0.gfm.6  -DCMARK_TESTS=OFF -DCMARK_SHARED=OFF -DCMARK_STATIC=ON
$X googletest /usr/src/googletest

# 4. Fix-ups for static linking through pkg-config
P="$W/prefix"
sed -i 's#/usr/x86_64-w64-mingw32/lib/libz.a#-lz#g; s#^Cflags: -I${includedir} *$#Cflags: -I${includedir} -DCURL_STATICLIB#' \
  "$P/lib/pkgconfig/libcurl.pc"
cat > "$P/lib/pkgconfig/re2.pc" <<PC
prefix=$P
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: re2
Description: RE2 regular expressions
Version: 0.0.0
Libs: -L\${libdir} -lre2
Libs.private: -lpthread
Cflags: -I\${includedir}
PC

# 5. Header-only / source-only libraries, taken from Debian's -dev packages
mkdir -p "$P/include/kainjow" "$P/include/docopt" "$P/lib/cmake/docopt" "$P/share/cmake"
cp /usr/include/kainjow/mustache.hpp "$P/include/kainjow/"
cp -r /usr/include/nlohmann "$P/include/"
cp /usr/include/docopt/* "$P/include/docopt/"          # includes docopt.cpp itself
cp -r /usr/share/cmake/nlohmann_json "$P/share/cmake/"
cat > "$P/lib/cmake/docopt/docopt-config.cmake" <<'CFG'
if(NOT TARGET docopt_s)
  get_filename_component(_docopt_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  add_library(docopt_s STATIC "${_docopt_prefix}/include/docopt/docopt.cpp")
  target_include_directories(docopt_s PUBLIC "${_docopt_prefix}/include/docopt")
  set_target_properties(docopt_s PROPERTIES CXX_STANDARD 20)
endif()
set(docopt_FOUND TRUE)
CFG
echo "deps ready in $P"
