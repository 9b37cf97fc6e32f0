// A stand-in bash.exe, placed where Git for Windows keeps its bash: records
// its arguments (a hook arrives as -c COMMAND) and succeeds.
#include "standin.h"

int wmain(int argc, wchar_t** argv) {
  standin::record("bash", argc, argv);
  if (argc >= 2 && std::wstring(argv[1]) == L"--version") {
    standin::say("GNU bash, version 5.2.26(1)-release (x86_64-pc-msys)\n");
  }
  return 0;
}
