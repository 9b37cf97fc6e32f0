#include "platform/process.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/env.h"
#include "platform/signals.h"
#include "platform/wide.h"

namespace velum {
namespace {

constexpr const wchar_t* kChildMark = L"--velum-test-child";

// This test program started again by a test, as the child it runs: it
// answers after the mark, "echo ARGS" with each argument in brackets on a
// line of its own, "exit N" with status N, and so on.
int childMain(const std::vector<std::wstring>& args) {
  const std::wstring& what = args[0];
  auto out = [](const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
  };
  if (what == L"echo") {
    for (size_t i = 1; i < args.size(); ++i) out("[" + Narrow(args[i]) + "]\n");
    return 0;
  }
  if (what == L"exit") return std::stoi(args.at(1));
  if (what == L"streams") {
    out("out\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "err\n", 4, &written, nullptr);
    out("again\n");
    return 0;
  }
  if (what == L"env") {
    wchar_t value[512];
    DWORD n = GetEnvironmentVariableW(args.at(1).c_str(), value, 512);
    out(Narrow(std::wstring(value, n)) + "\n");
    return 0;
  }
  if (what == L"cwd") {
    out(std::filesystem::current_path().filename().string() + "\n");
    return 0;
  }
  if (what == L"stdin") {
    char buffer[64];
    DWORD n = 0;
    BOOL ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr);
    out("read " + std::to_string(ok ? n : 0) + "\n");
    return 0;
  }
  if (what == L"sleep") {
    Sleep(static_cast<DWORD>(std::stoi(args.at(1)) * 1000));
    return 0;
  }
  if (what == L"lots") {
    std::string block(65536, 'x');
    for (int i = 0; i < 32; ++i) out(block);
    out("end");
    return 0;
  }
  if (what == L"leave-child") {
    // Starts "sleep 30" with its output on this one's, says its id and
    // ends (or sleeps too, with "and-sleep").
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" " + kChildMark + L" sleep 30";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &info)) {
      return 9;
    }
    out("started " + std::to_string(info.dwProcessId) + "\n");
    if (args.size() > 1) Sleep(30000);
    return 0;
  }
  return 99;
}

// Runs before the tests when this program was started as a child.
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

ProcessSpec child(std::vector<std::string> args) {
  args.insert(args.begin(), Narrow(kChildMark));
  return ProcessSpec{.program = selfPath(), .args = args};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A folder of its own under the temporary folder, removed afterwards.
struct Folder {
  std::filesystem::path path;
  explicit Folder(const std::string& name) {
    path = std::filesystem::temp_directory_path() /
           (name + "-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string file(const std::string& name, const std::string& content = "") const {
    std::ofstream(path / name, std::ios::binary) << content;
    return (path / name).string();
  }
};

// Sets an environment variable for the lifetime of the value.
struct EnvSet {
  std::string name;
  std::optional<std::string> before;
  EnvSet(const std::string& n, const std::string& value) : name(n), before(GetEnv(n)) {
    _putenv_s(name.c_str(), value.c_str());
  }
  ~EnvSet() { _putenv_s(name.c_str(), before.value_or("").c_str()); }
};

TEST(ProcessWindows, ArgumentsArriveUnchanged) {
  const std::vector<std::string> args = {"plain",  "two words", "",           "say \"hi\"",
                                         "back\\", "C:\\a b\\", "a\\\\\"b\\", "Zoë",
                                         "%PATH%", "tab\there", "&|<>^"};
  std::vector<std::string> sent = {"echo"};
  sent.insert(sent.end(), args.begin(), args.end());
  auto r = RunProcess(child(sent));
  ASSERT_TRUE(r.ok()) << r.failure;
  std::string want;
  for (const auto& a : args) want += "[" + a + "]\n";
  EXPECT_EQ(r.output, want);
}

TEST(ProcessWindows, ExitStatusAndStartFailure) {
  auto r = RunProcess(child({"exit", "3"}));
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(r.failure, "exit status 3");

  auto missing = RunProcess({.program = "no-such-program-velum"});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.errorCode, ENOENT);
  EXPECT_TRUE(IsNotFound(missing.error())) << missing.failure;
}

TEST(ProcessWindows, StreamsEnvironmentFolderAndEmptyInput) {
  auto streams = RunProcess(child({"streams"}));
  EXPECT_EQ(streams.output, "out\nerr\nagain\n");
  auto quiet = child({"streams"});
  quiet.captureStderr = false;
  EXPECT_EQ(RunProcess(quiet).output, "out\nagain\n");

  auto env = child({"env", "VELUM_TEST_VALUE"});
  env.env = {{"VELUM_TEST_VALUE", "Zoë here"}};
  EXPECT_EQ(RunProcess(env).output, "Zoë here\n");
  // An addition replaces the variable of that name in whatever case.
  EnvSet before("VELUM_TEST_VALUE", "before");
  env.env = {{"velum_test_value", "after"}};
  EXPECT_EQ(RunProcess(env).output, "after\n");

  Folder folder("velum-cwd");
  auto cwd = child({"cwd"});
  cwd.workdir = folder.path.string();
  EXPECT_EQ(RunProcess(cwd).output, folder.path.filename().string() + "\n");

  EXPECT_EQ(RunProcess(child({"stdin"})).output, "read 0\n");
}

TEST(ProcessWindows, FindProgramTriesPathext) {
  Folder folder("velum-path");
  std::string tool = folder.file("tool.exe");
  std::string script = folder.file("script.cmd");
  folder.file("plain");
  std::filesystem::create_directories(folder.path / "dir.exe");
  EnvSet path("PATH", "C:\\no-such-folder;" + folder.path.string());
  EnvSet pathext("PATHEXT", ".COM;.EXE;.BAT;.CMD");
  EXPECT_EQ(FindProgram("tool"), tool);
  EXPECT_EQ(FindProgram("tool.exe"), tool);
  EXPECT_EQ(FindProgram("script"), script);
  EXPECT_EQ(FindProgram("plain"), std::nullopt);
  EXPECT_EQ(FindProgram("dir"), std::nullopt);
  EXPECT_EQ(FindProgram("missing"), std::nullopt);
  // A name with a folder is taken as it is.
  EXPECT_EQ(FindProgram(tool), tool);
  EXPECT_EQ(FindProgram((folder.path / "tool").string()), std::nullopt);
}

TEST(ProcessWindows, BatchFilesGetOnlyPlainArguments) {
  Folder folder("velum-batch");
  std::string script = folder.file("say.cmd", "@echo [%~1]\r\n@exit /b 4\r\n");
  auto r = RunProcess({.program = script, .args = {"two words"}});
  EXPECT_EQ(r.output, "[two words]\r\n");
  EXPECT_EQ(r.exitStatus, 4);
  auto refused = RunProcess({.program = script, .args = {"%PATH%"}});
  EXPECT_FALSE(refused.started);
  EXPECT_NE(refused.failure.find("batch file"), std::string::npos) << refused.failure;
}

TEST(ProcessWindows, SeveralRunAtTheSameTime) {
  std::vector<ProcessSpec> specs = {child({"echo", "one"}),
                                    child({"exit", "2"}),
                                    child({"lots"}),
                                    {.program = "no-such-program-velum"}};
  auto results = RunProcesses(specs);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].output, "[one]\n");
  EXPECT_EQ(results[1].exitStatus, 2);
  EXPECT_EQ(results[2].output.size(), 32u * 65536 + 3);
  EXPECT_FALSE(results[3].started);
}

TEST(ProcessWindows, ManyBytesArriveAndOnlyTheLastAreKept) {
  size_t seen = 0;
  auto spec = child({"lots"});
  spec.keepOutput = 5;
  spec.onOutput = [&](std::string_view chunk) { seen += chunk.size(); };
  auto r = RunProcess(spec);
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(seen, 32u * 65536 + 3);
  EXPECT_EQ(r.output, "xxend");
}

TEST(ProcessWindows, BackgroundChildrenDoNotHoldTheCaller) {
  auto start = std::chrono::steady_clock::now();
  auto spec = child({"leave-child"});
  spec.untilMainExit = true;
  auto r = RunProcess(spec);
  EXPECT_LT(secondsSince(start), 20.0);
  EXPECT_TRUE(r.ok()) << r.failure;
  ASSERT_TRUE(r.output.starts_with("started ")) << r.output;
  // It was left running, as it would be elsewhere; end it now.
  int pid = std::stoi(r.output.substr(8));
  EXPECT_TRUE(ProcessExists(pid));
  if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    TerminateProcess(p, 1);
    CloseHandle(p);
  }
}

TEST(ProcessWindows, TheTickCanStopTheChildAndItsChildren) {
  std::string output;
  auto spec = child({"leave-child", "and-sleep"});
  spec.onOutput = [&](std::string_view chunk) { output += chunk; };
  spec.onTick = [&] { return output.find('\n') == std::string::npos; };
  auto start = std::chrono::steady_clock::now();
  auto r = RunProcess(spec);
  EXPECT_LT(secondsSince(start), 20.0);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.failure, "stopped");
  ASSERT_TRUE(output.starts_with("started ")) << output;
  int grandchild = std::stoi(output.substr(8));
  for (int i = 0; i < 50 && ProcessExists(grandchild); ++i) Sleep(100);
  EXPECT_FALSE(ProcessExists(grandchild));
}

}  // namespace
}  // namespace velum
