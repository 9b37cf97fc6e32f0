// File-system operations. Errors read like "open PATH: reason" and carry the
// system's error number (see IsNotFound). Every operation that changes the
// file system first passes a test point (platform/test_points.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// Permission bits of a new file or folder, as in 0644 (reduced by the
// file-creation mask where the system has one).
using FileMode = unsigned;

enum class FileKind { Missing, Directory, File, Other };

// What lies at `path`, symbolic links followed. A missing entry (or a link
// to nothing) is FileKind::Missing, not an error.
Result<FileKind> StatPath(const std::string& path);
// The same without following a final symbolic link; links are Other.
Result<FileKind> LstatPath(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsSymlink(const std::string& path);

// Reads a regular file whole. Like ReadRegularFile, it never blocks: a FIFO,
// a socket or a device is refused, a folder fails with EISDIR.
Result<std::string> ReadFile(const std::string& path);

// Reads a file that comes from outside (a theme's manifest, a stylesheet, a
// catalog entry) without trusting what lies at its path: a regular file of at
// most `maxBytes` bytes. Anything else (a folder, a device, a FIFO, a socket,
// a larger file) is refused without reading it; opening never blocks. A file
// too large fails with the code EFBIG, one that does not fit in memory with
// ENOMEM.
Result<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);

// Writes `data` to `path`: an existing file is truncated and keeps its
// permissions, a new one gets `mode` (reduced by the file-creation mask).
Status WriteFile(const std::string& path, std::string_view data, FileMode mode);

// Replaces `path` with `data` so that readers see either the old or the new
// content, never a torn file: a temporary file beside it, flushed to disk,
// then renamed over it.
Status AtomicWriteFile(const std::string& path, std::string_view data, FileMode mode);

// One file of AtomicWriteFiles.
struct AtomicFile {
  std::string path;
  std::string data;
  FileMode mode = 0644;
};

// Replaces several files, each as AtomicWriteFile does, with the cost of the
// flushes shared: every temporary file is written, then all are flushed,
// then renamed one by one, and each folder is flushed once. Each file is
// always either old or new; one stopped between two renames leaves the
// earlier files new and the later ones old. A failure before the first
// rename changes nothing; the first failing rename ends the batch, with the
// later temporary files removed. `replaced`, when given, receives how many
// files (from the first) are new.
Status AtomicWriteFiles(const std::vector<AtomicFile>& files, size_t* replaced = nullptr);

// What tells a file's content apart without reading it: its size, and the
// times of its last change of content and of its last change of any kind
// (status changes too where the system keeps them; 0 where it does not),
// in nanoseconds since 1970. Nothing for what is not a regular file.
struct FileStamp {
  uint64_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOfFile(const std::string& path);

// Creates the folder and every missing parent with `mode`; an existing
// folder is fine.
Status MakeDirs(const std::string& path, FileMode mode);
// Creates exactly this folder; fails when anything exists there already.
Status MakeDir(const std::string& path, FileMode mode);

// The names of a folder's entries in ascending byte order.
Result<std::vector<std::string>> ListDir(const std::string& path);

// Removes a file or a folder with everything inside it, read-only entries
// included. A missing path is fine. Goes on past entries it cannot remove and
// returns the first error.
Status RemoveAll(const std::string& path);
// Removes the folder only when it is empty; a folder with anything in it,
// or none at all, stays as it is without an error.
void RemoveIfEmpty(const std::string& path);

Status RenamePath(const std::string& from, const std::string& to);
// Renames, but never replaces anything that exists at `to`.
Status RenameNoReplace(const std::string& from, const std::string& to);

// Creates a new folder with a unique name of random decimal digits inside
// `parent` (mode 0700) and returns its path.
Result<std::string> MakeTempDir(const std::string& parent);

// The absolute path with every symbolic link resolved.
Result<std::string> RealPath(const std::string& path);

// Copies a file's bytes to a new or truncated file with `mode`.
Status CopyFile(const std::string& from, const std::string& to, FileMode mode);

// Copies a file that comes from outside to `to` as WriteFile writes it,
// refusing what ReadRegularFile refuses (anything but a regular file; more
// than `maxBytes` bytes, with EFBIG) and never blocking. Returns the number
// of bytes copied; on failure `writing`, when given, tells whether it was
// the writing that failed. Where the system can, the bytes go from file to
// file without passing through this program.
Result<size_t> CopyRegularFile(const std::string& from, const std::string& to, FileMode mode,
                               size_t maxBytes, bool* writing = nullptr);

// An advisory lock on a file, held until the value is destroyed.
class FileLock {
 public:
  static Result<FileLock> Acquire(const std::string& path);
  // Waits for the lock (exclusive, or shared with other shared holders).
  // When it is held elsewhere, calls `onWait` once, then waits until it is
  // free or `stop` gives an error, which is returned.
  static Result<FileLock> AcquireWaiting(const std::string& path, bool shared,
                                         const std::function<void()>& onWait,
                                         const std::function<Status()>& stop);
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(std::intptr_t fd) : fd_(fd) {}
  std::intptr_t fd_;  // the open file: a descriptor, or a HANDLE on Windows; -1 for none
};

// Seconds since the entry (not followed when it is a link) was last
// modified.
Result<long long> AgeInSeconds(const std::string& path);

// The text of a symbolic link.
Result<std::string> ReadLink(const std::string& path);

// Copies a file or a folder with everything inside it to `to`, which must not
// exist. Symbolic links are copied as links; permissions are kept.
Status CopyTree(const std::string& from, const std::string& to);

// The system's reason for an error number, lower-case first letter.
std::string SystemReason(int err);
// An error in the system's words: "OP PATH: reason".
Error SystemError(std::string_view op, const std::string& path, int err);

}  // namespace velum
