// A listening socket on 127.0.0.1 for the test servers.
#pragma once

namespace velum::testing {

// Opens a socket listening on a free port of 127.0.0.1 and sets `port`;
// returns its descriptor, or -1 (errno set) when it could not.
int ListenOnLoopback(int& port);

}  // namespace velum::testing
