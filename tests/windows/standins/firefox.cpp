// A stand-in firefox.exe: records its arguments and answers --version like
// Firefox 128; anything else it does nothing with and ends at once.
#include "standin.h"

int wmain(int argc, wchar_t** argv) {
  standin::record("firefox", argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::wstring(argv[i]) == L"--version" || std::wstring(argv[i]) == L"-v") {
      standin::say("Mozilla Firefox 128.0\n");
      return 0;
    }
  }
  return 0;
}
