# Read right after project() when cross-building for Windows (from
# mingw-w64-x86_64.cmake): find_library, and so pkg_check_modules IMPORTED_TARGET,
# must pick libfoo.a, never the DLL import library libfoo.dll.a.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
