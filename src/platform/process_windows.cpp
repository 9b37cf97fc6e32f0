#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>

#include "base/text.h"
#include "platform/command_line.h"
#include "platform/env.h"
#include "platform/signals.h"
#include "platform/wide.h"

namespace velum {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(200);
// How long a child gets to end after a passed-on interrupt before it is killed.
constexpr auto kGraceAfterSignal = std::chrono::seconds(3);
// The exit code of the processes velum ends itself.
constexpr UINT kKilledExitCode = 1;

// The output kept so far, at most `cap` bytes of it once finished.
void keep(std::string& output, std::string_view chunk, size_t cap) {
  if (cap == 0) return;
  output.append(chunk);
  if (output.size() / 2 > cap) output.erase(0, output.size() - cap);
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The extensions of programs, lower case: PATHEXT, else the usual ones.
std::vector<std::string> programExtensions() {
  std::string text = GetEnvText("PATHEXT");
  if (TrimSpace(text).empty()) text = ".COM;.EXE;.BAT;.CMD";
  std::vector<std::string> out;
  for (const auto& e : Split(text, ";")) {
    std::string ext = lower(TrimSpace(e));
    if (ext.empty()) continue;
    if (ext[0] != '.') ext.insert(ext.begin(), '.');
    out.push_back(ext);
  }
  return out;
}

// The extension of the last part of a path, lower case, with its dot;
// empty when it has none.
std::string extensionOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\:");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lower(path.substr(dot));
}

bool isBatchFile(const std::string& path) {
  std::string ext = extensionOf(path);
  return ext == ".bat" || ext == ".cmd";
}

std::string backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The read end of a child's output: an overlapped named pipe, so that the
// outputs of all children and their ends can be waited for at once.
struct Reader {
  HANDLE pipe = nullptr;
  HANDLE event = nullptr;  // signalled when a read completes
  OVERLAPPED overlapped{};
  bool pending = false;  // a read is under way
  std::string buffer = std::string(65536, '\0');
};

// Creates the pipe; the write end, which the child inherits, in `writeEnd`.
std::unique_ptr<Reader> makePipe(HANDLE& writeEnd) {
  static std::atomic<unsigned> count{0};
  std::wstring name = L"\\\\.\\pipe\\velum-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(count++) + L"-" + std::to_wstring(GetTickCount64());
  auto reader = std::make_unique<Reader>();
  reader->pipe = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  if (reader->pipe == INVALID_HANDLE_VALUE) return nullptr;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  writeEnd = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  reader->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (writeEnd == INVALID_HANDLE_VALUE || reader->event == nullptr) {
    DWORD error = GetLastError();
    if (writeEnd != INVALID_HANDLE_VALUE) CloseHandle(writeEnd);
    if (reader->event != nullptr) CloseHandle(reader->event);
    CloseHandle(reader->pipe);
    SetLastError(error);
    return nullptr;
  }
  return reader;
}

// Takes what completed reads brought and starts the next read, a bounded
// number of times so that a child writing without pause still lets the
// ticks and interrupts be looked at. False once the output has ended.
template <typename Deliver>
bool pump(Reader& r, Deliver deliver) {
  for (int reads = 0; reads < 16; ++reads) {
    if (r.pending) {
      DWORD n = 0;
      if (!GetOverlappedResult(r.pipe, &r.overlapped, &n, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE) return true;
        r.pending = false;
        return false;  // the pipe has ended (or failed)
      }
      r.pending = false;
      deliver(std::string_view(r.buffer.data(), n));
    }
    ResetEvent(r.event);
    r.overlapped = OVERLAPPED{};
    r.overlapped.hEvent = r.event;
    if (ReadFile(r.pipe, r.buffer.data(), static_cast<DWORD>(r.buffer.size()), nullptr,
                 &r.overlapped) ||
        GetLastError() == ERROR_IO_PENDING) {
      r.pending = true;
      continue;
    }
    return false;
  }
  return true;
}

// Takes what is left in the pipe once the child has exited, without waiting
// for programs it left running to close their copies of it.
template <typename Deliver>
void drain(Reader& r, Deliver deliver) {
  if (r.pending) {
    CancelIoEx(r.pipe, &r.overlapped);
    DWORD n = 0;
    if (GetOverlappedResult(r.pipe, &r.overlapped, &n, TRUE)) {
      deliver(std::string_view(r.buffer.data(), n));
    }
    r.pending = false;
  }
  DWORD available = 0;
  while (PeekNamedPipe(r.pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    ResetEvent(r.event);
    r.overlapped = OVERLAPPED{};
    r.overlapped.hEvent = r.event;
    DWORD n = 0;
    if (!ReadFile(r.pipe, r.buffer.data(), static_cast<DWORD>(r.buffer.size()), nullptr,
                  &r.overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      break;
    }
    if (!GetOverlappedResult(r.pipe, &r.overlapped, &n, TRUE)) break;
    deliver(std::string_view(r.buffer.data(), n));
  }
}

void closeReader(Reader& r) {
  if (r.pending) {
    CancelIoEx(r.pipe, &r.overlapped);
    DWORD n = 0;
    GetOverlappedResult(r.pipe, &r.overlapped, &n, TRUE);
    r.pending = false;
  }
  if (r.pipe != nullptr) CloseHandle(r.pipe);
  if (r.event != nullptr) CloseHandle(r.event);
  r.pipe = nullptr;
  r.event = nullptr;
}

struct Child {
  HANDLE process = nullptr;
  HANDLE job = nullptr;  // null when the child could not be put in one
  DWORD pid = 0;
  std::unique_ptr<Reader> output;
  bool listening = false;  // its output is still read
  bool exited = false;
  Clock::time_point nextTick;
};

HANDLE openNul(DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                     nullptr);
}

// The name of an environment entry ("=C:" for the entries that begin with
// "=").
std::wstring_view entryName(std::wstring_view entry) {
  return entry.substr(0, entry.find(L'=', 1));
}

bool sameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The environment of this process with the additions, as a block for
// CreateProcessW: sorted by name, names compared without regard to case, as
// Windows keeps it.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::wstring> entries;
  for (const auto& [k, v] : env) entries.push_back(Widen(k + "=" + v));
  const size_t added = entries.size();
  if (wchar_t* current = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
      std::wstring_view name = entryName(entry);
      bool replaced = false;
      for (size_t i = 0; i < added; ++i)
        replaced = replaced || sameName(entryName(entries[i]), name);
      if (!replaced) entries.emplace_back(entry);
    }
    FreeEnvironmentStringsW(current);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    std::wstring_view x = entryName(a);
    std::wstring_view y = entryName(b);
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& e : entries) {
    block += e;
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

void failStart(ProcessResult& result, const std::string& what, DWORD code) {
  result.failure = what + ": " + WindowsReason(code);
  result.errorCode = ErrnoFromWindows(code);
}

// Starts the child in a job and a console process group of its own, its
// standard input on NUL and its output on a pipe; on failure, says why in
// `result`. The caller holds an InterruptGuard.
std::optional<Child> spawnChild(const ProcessSpec& spec, ProcessResult& result) {
  auto found = FindProgram(spec.program);
  result.path = found.value_or(spec.program);
  if (!found) {
    result.failure = "exec: \"" + spec.program + "\": executable file not found in %PATH%";
    result.errorCode = ENOENT;
    return std::nullopt;
  }

  std::wstring application = Widen(backslashed(result.path));
  std::string commandLine = JoinCommandLine(backslashed(result.path), spec.args);
  if (isBatchFile(result.path)) {
    // Batch files are run by cmd.exe, which reads the line its own way.
    for (const auto& a : spec.args) {
      if (!SafeBatchArgument(a)) {
        result.failure = "exec: \"" + result.path +
                         "\": a batch file cannot be given an argument with quotes, percent "
                         "signs or cmd.exe's operators: " +
                         QuoteCommandLineArgument(a);
        result.errorCode = EINVAL;
        return std::nullopt;
      }
    }
    std::string shell = GetEnvText("ComSpec");
    if (shell.empty()) shell = "C:\\Windows\\System32\\cmd.exe";
    application = Widen(shell);
    commandLine = "cmd.exe /d /s /c \"" + commandLine + "\"";
  }

  HANDLE writeEnd = nullptr;
  std::unique_ptr<Reader> reader = makePipe(writeEnd);
  if (!reader) {
    failStart(result, "pipe", GetLastError());
    return std::nullopt;
  }
  HANDLE input = openNul(GENERIC_READ);
  if (!spec.inputFile.empty()) {
    CloseHandle(input);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    input = CreateFileW(WidePath(spec.inputFile).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      CloseHandle(writeEnd);
      closeReader(*reader);
      failStart(result, "open " + spec.inputFile, error);
      return std::nullopt;
    }
  }
  HANDLE discard = spec.captureStderr ? nullptr : openNul(GENERIC_WRITE);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = spec.captureStderr ? writeEnd : discard;

  std::wstring line = Widen(commandLine);
  std::wstring env;
  DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
  if (!spec.env.empty()) {
    env = environmentBlock(spec.env);
    flags |= CREATE_UNICODE_ENVIRONMENT;
  }
  std::wstring workdir = Widen(backslashed(spec.workdir));
  PROCESS_INFORMATION info{};
  BOOL created = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                                env.empty() ? nullptr : env.data(),
                                workdir.empty() ? nullptr : workdir.c_str(), &startup, &info);
  DWORD createError = GetLastError();
  CloseHandle(writeEnd);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (discard != nullptr && discard != INVALID_HANDLE_VALUE) CloseHandle(discard);
  if (!created) {
    closeReader(*reader);
    failStart(result, "fork/exec " + result.path, createError);
    return std::nullopt;
  }

  // In a job, so that ending the child ends whatever it started too (and
  // all of them end should velum itself be killed).
  Child child;
  child.process = info.hProcess;
  child.pid = info.dwProcessId;
  child.job = CreateJobObjectW(nullptr, nullptr);
  if (child.job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(child.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    if (!AssignProcessToJobObject(child.job, info.hProcess)) {
      CloseHandle(child.job);
      child.job = nullptr;
    }
  }
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  result.started = true;
  child.output = std::move(reader);
  child.listening = true;
  child.nextTick = Clock::now() + kTick;
  return child;
}

void kill(const Child& child) {
  if (child.job != nullptr) TerminateJobObject(child.job, kKilledExitCode);
  TerminateProcess(child.process, kKilledExitCode);
}

// Passes an interrupt on: the console's Ctrl-Break to the child's process
// group, or, when it shares no console with velum, the end.
void passOn(const Child& child) {
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.pid)) kill(child);
}

// Fills in why a child that was waited for did not succeed.
void noteEnd(ProcessResult& result, DWORD code) {
  if (result.interrupted) {
    result.failure = "interrupted";
    return;
  }
  if (result.stopped) {
    result.failure = "stopped";
    return;
  }
  result.exitStatus = static_cast<int>(code);
  if (code != 0) result.failure = "exit status " + std::to_string(code);
}

// Closes the child's handles. Programs it left running keep running when
// it ended by itself, as they would elsewhere; when it was stopped or
// interrupted they were ended with it.
void release(Child& child, bool endTheRest) {
  if (child.job != nullptr) {
    if (!endTheRest) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      SetInformationJobObject(child.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    CloseHandle(child.job);
    child.job = nullptr;
  }
  CloseHandle(child.process);
  child.process = nullptr;
}

std::vector<ProcessResult> runAll(const std::vector<ProcessSpec>& specs) {
  std::vector<ProcessResult> results(specs.size());
  std::vector<std::optional<Child>> children(specs.size());
  InterruptGuard guard;
  for (size_t i = 0; i < specs.size(); ++i) children[i] = spawnChild(specs[i], results[i]);

  std::optional<Clock::time_point> signalledAt;
  auto watchInterrupts = [&] {
    if (int sig = PendingInterrupt(); sig != 0 && !signalledAt) {
      signalledAt = Clock::now();
      for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i] || children[i]->exited) continue;
        results[i].interrupted = true;
        passOn(*children[i]);
      }
    }
    if (signalledAt && Clock::now() - *signalledAt > kGraceAfterSignal) {
      for (const auto& c : children) {
        if (c) kill(*c);
      }
    }
  };

  while (true) {
    std::vector<HANDLE> events;
    for (const auto& c : children) {
      if (c && c->listening) events.push_back(c->output->event);
    }
    if (events.empty()) break;
    WaitForMultipleObjects(
        static_cast<DWORD>(std::min<size_t>(events.size(), MAXIMUM_WAIT_OBJECTS)), events.data(),
        FALSE, static_cast<DWORD>(kTick.count()));
    for (size_t i = 0; i < children.size(); ++i) {
      if (!children[i] || !children[i]->listening) continue;
      Child& c = *children[i];
      const ProcessSpec& spec = specs[i];
      ProcessResult& result = results[i];
      auto deliver = [&](std::string_view chunk) {
        if (chunk.empty()) return;
        keep(result.output, chunk, spec.keepOutput);
        if (spec.onOutput) spec.onOutput(chunk);
      };
      if (!pump(*c.output, deliver)) {
        c.listening = false;
        continue;
      }
      if (spec.onTick && !result.stopped && Clock::now() >= c.nextTick) {
        c.nextTick = Clock::now() + kTick;
        if (!spec.onTick()) {
          result.stopped = true;
          kill(c);
        }
      }
      // Once the child is gone, whatever it left behind may hold the output
      // open for as long as it likes: stop reading when asked to, or when
      // the child was stopped or interrupted.
      if ((spec.untilMainExit || result.stopped || signalledAt) &&
          WaitForSingleObject(c.process, 0) == WAIT_OBJECT_0) {
        c.exited = true;
        c.listening = false;
        drain(*c.output, deliver);
      }
    }
    watchInterrupts();
  }

  for (size_t i = 0; i < children.size(); ++i) {
    ProcessResult& result = results[i];
    if (result.output.size() > specs[i].keepOutput) {
      result.output.erase(0, result.output.size() - specs[i].keepOutput);
    }
    if (!children[i]) continue;
    Child& c = *children[i];
    closeReader(*c.output);
    while (WaitForSingleObject(c.process, static_cast<DWORD>(kTick.count())) == WAIT_TIMEOUT) {
      watchInterrupts();
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(c.process, &code)) {
      failStart(result, "wait", GetLastError());
    } else {
      noteEnd(result, code);
    }
    release(c, result.stopped || result.interrupted);
  }
  return results;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A name with a folder, or a drive, is taken as it is.
  if (name.find_first_of("/\\:") != std::string::npos) {
    if (isFile(name)) return name;
    return std::nullopt;
  }
  const std::vector<std::string> extensions = programExtensions();
  const std::string extension = extensionOf(name);
  const bool hasProgramExtension =
      !extension.empty() &&
      std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
  for (auto dir : Split(GetEnvText("PATH"), ";")) {
    dir = TrimSpace(dir);
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
      dir = dir.substr(1, dir.size() - 2);
    if (dir.empty()) continue;
    std::string base = dir;
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    base += name;
    if (hasProgramExtension) {
      if (isFile(base)) return base;
      continue;
    }
    for (const auto& ext : extensions) {
      if (isFile(base + ext)) return base + ext;
    }
  }
  return std::nullopt;
}

ProcessResult RunProcess(const ProcessSpec& spec) {
  return runAll({spec})[0];
}

std::vector<ProcessResult> RunProcesses(const std::vector<ProcessSpec>& specs) {
  std::vector<ProcessSpec> plain = specs;
  for (auto& spec : plain) spec.untilMainExit = false;
  return runAll(plain);
}

}  // namespace velum
