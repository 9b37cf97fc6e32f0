#!/usr/bin/env bash
# xbuild.sh NAME SRC_DIR [cmake args...]: configure, build and install one library into the
# cross prefix $W/prefix with velum's MinGW toolchain file (cmake/); logs in $W/build.
set -euo pipefail
name=$1 src=$2; shift 2
: "${W:?set W to the work folder}"
T=$(dirname "$(readlink -f "$0")")
start=$(date +%s)
cmake -S "$src" -B "$W/build/$name" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$T/../../cmake/mingw-w64-x86_64.cmake" -DWIN_PREFIX="$W/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$W/prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$W/build/$name.configure.log" 2>&1
cmake --build "$W/build/$name" -j2 >"$W/build/$name.build.log" 2>&1
cmake --install "$W/build/$name" >"$W/build/$name.install.log" 2>&1
echo "$name: built in $(( $(date +%s) - start )) s" | tee -a "$W/build/times.txt"
