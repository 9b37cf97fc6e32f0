#include "support/velum_terminal.h"

#include <unistd.h>

extern char** environ;

namespace velum::testing {

TerminalRun RunVelumInTerminal(const std::vector<std::string>& args, const RunOptions& options,
                               const std::vector<PtyStep>& steps) {
  auto body = [&]() -> std::string {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
      std::string entry = *e;
      std::string key = entry.substr(0, entry.find('='));
      if (options.env.count(key) || key == "HOME" || key == "DEBUG" || key == "COLORSCHEME" ||
          key == "VIM_MODE" || key == "VIM_STYLE" || key == "EDITOR" || key == "VELUM_GIT_HOST") {
        continue;
      }
      env.push_back(entry);
    }
    for (const auto& [k, v] : options.env) env.push_back(k + "=" + v);
    if (!options.home.empty()) env.push_back("HOME=" + options.home);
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
