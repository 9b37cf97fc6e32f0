// A stand-in git.exe: records its arguments and answers --version like Git
// for Windows, and `config --get remote.origin.url` with the address in
// VELUM_STANDIN_ORIGIN (exit status 1 when that is not set, as git says when
// the key is missing). Every other command fails as git does outside a
// repository it can reach (exit status 128), so that velum sees "no
// repository here".
#include "standin.h"

int wmain(int argc, wchar_t** argv) {
  standin::record("git", argc, argv);
  if (argc >= 2 && std::wstring(argv[1]) == L"--version") {
    standin::say("git version 2.45.2.windows.1\n");
    return 0;
  }
  if (argc >= 4 && std::wstring(argv[1]) == L"config" && std::wstring(argv[2]) == L"--get" &&
      std::wstring(argv[3]) == L"remote.origin.url") {
    const wchar_t* origin = _wgetenv(L"VELUM_STANDIN_ORIGIN");
    if (!origin || !*origin) return 1;
    standin::say(standin::utf8(origin) + "\n");
    return 0;
  }
  std::fputs("fatal: the stand-in git reaches no repository\n", stderr);
  return 128;
}
