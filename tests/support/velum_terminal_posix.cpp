#include "support/velum_terminal.h"

#include <unistd.h>

namespace velum::testing {

TerminalRun RunVelumInTerminal(const std::vector<std::string>& args, const RunOptions& options,
                               const std::vector<PtyStep>& steps) {
  auto body = [&]() -> std::string {
    // A terminal that takes colours, unless the test names another.
    RunOptions withTerm = options;
    withTerm.env.try_emplace("TERM", "xterm-256color");
    std::vector<std::string> env = VelumEnvironment(withTerm);
    std::vector<std::string> argv = {VelumBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    dup2(1, 2);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(a[0], a.data(), e.data());
    _exit(127);
  };
  PtyRun pty = RunInPty(body, steps);
  return {.status = pty.status, .output = pty.screen, .stalled = pty.stalled};
}

}  // namespace velum::testing
