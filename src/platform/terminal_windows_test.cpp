#include "platform/terminal.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/tty.h"
#include "platform/wide.h"

namespace velum {
namespace {

constexpr const wchar_t* kChildMark = L"--velum-terminal-child";

// This test program started again with standard input on NUL and output on
// a pipe: says what it finds of the console and what the prompts answer.
const bool startedAsChild = [] {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr || count < 2 || std::wstring(argv[1]) != kChildMark) return false;
  std::string report =
      std::to_string(StdinIsTerminal()) + " " + std::to_string(StdoutIsTerminal()) + " " +
      std::to_string(TerminalColumns()) + "x" + std::to_string(TerminalRows()) + " " +
      std::to_string(AskYesNo("Go?", true)) + std::to_string(AskYesNo("Go?", false)) + " [" +
      AskSelect("Which?", {"a", "b"}, false) + "] " +
      std::to_string(AskMultiSelect("Which?", {"a", "b"}, false, {true}).size()) + " " +
      std::to_string(AskChecklist("Options", {}, false).has_value());
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report.data(), static_cast<DWORD>(report.size()),
            &written, nullptr);
  ExitProcess(0);
}();

TEST(TerminalWindows, WithoutConsoleNothingIsAskedAndNoColourIsAssumed) {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  auto r = RunProcess({.program = Narrow(std::wstring(self, n)), .args = {Narrow(kChildMark)}});
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.output, "0 0 80x24 10 [] 0 0");
}

}  // namespace
}  // namespace velum
