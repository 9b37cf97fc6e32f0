// What the stand-in programs have in common: they append the arguments they
// were started with, as UTF-8, to the file named by VELUM_STANDIN_LOG (one
// line per start: the program's name and each argument in brackets), and
// answer --version.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace standin {

inline std::string utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

inline void record(const char* program, int argc, wchar_t** argv) {
  const wchar_t* log = _wgetenv(L"VELUM_STANDIN_LOG");
  if (!log || !*log) return;
  std::string line = program;
  for (int i = 1; i < argc; ++i) line += " [" + utf8(argv[i]) + "]";
  line += "\n";
  if (FILE* f = _wfopen(log, L"ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

inline void say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace standin
