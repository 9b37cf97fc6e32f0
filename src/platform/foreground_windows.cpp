#include "platform/foreground.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/command_line.h"
#include "platform/signals.h"
#include "platform/wide.h"

namespace velum {

namespace {

// The exit status of a console program that Ctrl-C ended.
constexpr DWORD kEndedByCtrlC = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// An inheritable copy of one of velum's standard handles; null when it has
// none.
HANDLE inheritable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

void closeHandle(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

}  // namespace

ForegroundResult RunInForeground(const std::string& path, const std::vector<std::string>& args) {
  ForegroundResult result;
  std::string program = path;
  std::replace(program.begin(), program.end(), '/', '\\');
  std::wstring application = Widen(program);
  std::wstring line = Widen(JoinCommandLine(program, args));

  // Standard input empty; output and error, and the console, shared with
  // velum, so that Ctrl-C in the console reaches the program itself.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE output = inheritable(STD_OUTPUT_HANDLE);
  HANDLE error = inheritable(STD_ERROR_HANDLE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION info{};
  BOOL created = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &info);
  DWORD createError = GetLastError();
  closeHandle(input);
  closeHandle(output);
  closeHandle(error);
  if (!created) {
    result.failure = "fork/exec " + path + ": " + WindowsReason(createError);
    result.errorCode = ErrnoFromWindows(createError);
    return result;
  }
  CloseHandle(info.hThread);
  result.started = true;
  HandInterruptsTo(static_cast<int>(info.dwProcessId));
  DWORD waited = WaitForSingleObject(info.hProcess, INFINITE);
  DWORD waitError = GetLastError();
  HandInterruptsTo(0);
  DWORD code = 0;
  if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(info.hProcess, &code)) {
    CloseHandle(info.hProcess);
    result.failure = "wait: " + WindowsReason(waitError);
    result.errorCode = ErrnoFromWindows(waitError);
    return result;
  }
  CloseHandle(info.hProcess);
  if (code == kEndedByCtrlC) {
    result.signal = SIGINT;
    result.failure = "signal: interrupt";
    return result;
  }
  result.exitStatus = static_cast<int>(code);
  if (code != 0) result.failure = "exit status " + std::to_string(code);
  return result;
}

}  // namespace velum
