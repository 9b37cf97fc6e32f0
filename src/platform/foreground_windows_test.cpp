#include "platform/foreground.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/signals.h"
#include "platform/wide.h"

namespace velum {
namespace {

constexpr const wchar_t* kChildMark = L"--velum-foreground-child";

// This test program started again as the program a test runs: "exit N",
// "ctrl-c" (ends as Ctrl-C ends a console program), "stdin" (exits with 10
// plus the bytes it could read), "interrupt" (EndByInterrupt), "remove DIR"
// and "keep DIR" (RemoveAtExit, then exit()).
int childMain(const std::vector<std::wstring>& args) {
  const std::wstring& what = args[0];
  if (what == L"exit") return std::stoi(args.at(1));
  if (what == L"ctrl-c") return static_cast<int>(0xC000013A);
  if (what == L"stdin") {
    char buffer[64];
    DWORD n = 0;
    BOOL ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr);
    return 10 + static_cast<int>(ok ? n : 0);
  }
  if (what == L"interrupt") EndByInterrupt(SIGINT);
  if (what == L"remove" || what == L"keep") {
    RemoveAtExit(Narrow(args.at(1)));
    if (what == L"keep") CancelRemoveAtExit();
    std::exit(0);
  }
  return 99;
}

const bool startedAsChild = [] {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr || count < 3 || std::wstring(argv[1]) != kChildMark) return false;
  std::vector<std::wstring> args(argv + 2, argv + count);
  ExitProcess(static_cast<UINT>(childMain(args)));
}();

std::string selfPath() {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return Narrow(std::wstring(self, n));
}

ForegroundResult runChild(std::vector<std::string> args) {
  args.insert(args.begin(), Narrow(kChildMark));
  return RunInForeground(selfPath(), args);
}

TEST(ForegroundWindows, ExitStatusInterruptAndStartFailure) {
  EXPECT_TRUE(runChild({"exit", "0"}).ok());

  auto failed = runChild({"exit", "5"});
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exitStatus, 5);
  EXPECT_EQ(failed.failure, "exit status 5");

  auto interrupted = runChild({"ctrl-c"});
  EXPECT_EQ(interrupted.signal, SIGINT);
  EXPECT_EQ(interrupted.failure, "signal: interrupt");

  auto missing = RunInForeground("C:\\no-such-folder\\program.exe", {});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.errorCode, ENOENT) << missing.failure;
}

TEST(ForegroundWindows, StandardInputIsEmpty) {
  EXPECT_EQ(runChild({"stdin"}).exitStatus, 10);
}

TEST(ForegroundWindows, EndByInterruptGivesTheStatusOfTheSignal) {
  EXPECT_EQ(runChild({"interrupt"}).exitStatus, 128 + SIGINT);
}

TEST(ForegroundWindows, FolderRemovedAtExitUnlessKept) {
  auto base = std::filesystem::temp_directory_path() /
              ("velum-at-exit-" + std::to_string(GetCurrentProcessId()));
  for (const char* how : {"remove", "keep"}) {
    auto folder = base / how;
    std::filesystem::create_directories(folder / "inner");
    EXPECT_TRUE(runChild({how, folder.string()}).ok());
    EXPECT_EQ(std::filesystem::exists(folder), std::string(how) == "keep") << how;
  }
  std::filesystem::remove_all(base);
}

TEST(ForegroundWindows, ProcessExists) {
  EXPECT_TRUE(ProcessExists(static_cast<int>(GetCurrentProcessId())));
  EXPECT_FALSE(ProcessExists(0));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring line = L"\"" + Widen(selfPath()) + L"\" " + kChildMark + L" exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_FALSE(ProcessExists(static_cast<int>(info.dwProcessId)));
}

}  // namespace
}  // namespace velum
