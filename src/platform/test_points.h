// Points where the tests of velum's safety stop or fail a run on purpose:
// every call of platform/fs that changes the file system passes one. Nothing
// happens unless the environment asks for it:
//
//   VELUM_TEST_POINTS_UNDER  folders, separated by ':' (';' on Windows);
//                            only changes below them are counted (all are,
//                            when it is unset)
//   VELUM_TEST_KILL_AT=N     the Nth counted change first sends the process
//                            VELUM_TEST_KILL_SIGNAL (a number, default 9; on
//                            Windows 1, 2 and 15 are noted as a Ctrl-C would
//                            be, others end the process with 128 + N)
//   VELUM_TEST_FAIL_AT=N     the Nth counted change fails instead, as an
//                            input/output error
//
// A point that acts says so on standard error ("velum test point N: OP
// PATH"), so a test can tell a run that went past its last point.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace velum {

// Counts a change of `path` by `op` and, when the environment asks for it at
// this count, sends the signal or returns the injected failure.
Status FileSystemTestPoint(std::string_view op, const std::string& path);

}  // namespace velum
