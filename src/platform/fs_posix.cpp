/*
 * Carries out the file-system operations with POSIX calls, turning errno into an Error at the call
 * that failed. Reads go through one opener that checks the type on the open descriptor, and writes
 * go through one loop that finishes short writes. Atomic replacement builds a temporary file
 * beside the target and renames it into place, so the order write, flush, close, rename matters.
 * Tree removal and tree copying recurse over sorted folder listings and look at links themselves,
 * not at their targets. Descriptors are plain ints, so each early return has to close what is open
 * by then, after saving errno.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <random>

#include "base/paths.h"
#include "platform/test_points.h"

namespace velum {

namespace {

// With `follow`, a link to nothing fails with ENOENT and so counts as Missing; without it, the
// same link is found and ends as Other.
Result<FileKind> kindOf(const std::string& path, bool follow) {
  struct stat st {};
  int rc = follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  if (rc != 0) {
    // ENOTDIR means that a parent in the path is a file: with a file `b`, the path `b/below` is
    // Missing, not an error.
    if (errno == ENOENT || errno == ENOTDIR) return FileKind::Missing;
    return SystemError(follow ? "stat" : "lstat", path, errno);
  }
  if (S_ISDIR(st.st_mode)) return FileKind::Directory;
  if (S_ISREG(st.st_mode)) return FileKind::File;
  return FileKind::Other;
}

// Gives a number from 0 to 9999999999 without padding, so one to ten digits. Names can repeat;
// callers have to create the entry in a way that fails when it exists (O_EXCL or mkdir).
std::string randomDigits() {
  static std::mt19937_64 rng{std::random_device{}()};
  return std::to_string(rng() % 10000000000ULL);
}

}  // namespace

Result<FileKind> StatPath(const std::string& path) {
  return kindOf(path, true);
}

Result<FileKind> LstatPath(const std::string& path) {
  return kindOf(path, false);
}

bool IsSymlink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

// Reads what is left of an open file and closes it. More than `limit` bytes
// fail with EFBIG ("larger than N bytes"); memory that can't be had is an
// error too, not the end of the program.
Result<std::string> readAndClose(int fd, const std::string& path, size_t reserve, size_t limit) {
  std::string data;
  int err = 0;
  bool tooLarge = false;
  // Both the reserve and each append can run out of memory. Catching it here lets control reach
  // the close below.
  try {
    data.reserve(reserve);
    char buf[65536];
    while (true) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        // Kept at once, because close may overwrite errno.
        err = errno;
        break;
      }
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
      // Checked after the append, so `data` can pass the limit by at most one buffer before
      // reading stops. A file of exactly `limit` bytes is accepted.
      if (data.size() > limit) {
        tooLarge = true;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    err = ENOMEM;
    // Gives the memory back before the error text is built, which needs some itself.
    data = std::string();
  }
  close(fd);
  if (tooLarge) return Error(Sprintf("%s is larger than %d bytes", path, limit), EFBIG);
  if (err != 0) return SystemError("read", path, err);
  return data;
}

}  // namespace

namespace {

// Opens a file for reading without ever waiting (a FIFO has no writer, a
// device may never answer) and refuses what is not a regular file: a folder
// with EISDIR, anything else with EINVAL. Fills `st`.
Result<int> openRegular(const std::string& path, struct stat& st) {
  // O_NOCTTY keeps a terminal opened by this path from becoming the controlling terminal of the
  // process.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return SystemError("open", path, errno);
  // Asks the descriptor, not the path: the file checked is then the one read, even if the path is
  // replaced meanwhile.
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return SystemError("stat", path, err);
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return SystemError("read", path, EISDIR);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return Error(Sprintf("%s is not a regular file", path), EINVAL);
  }
  return fd;
}

}  // namespace

Result<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
  struct stat st {};
  auto fd = openRegular(path, st);
  if (!fd.ok()) return fd.error();
  // Refuses by the reported size before any byte is read or memory reserved.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    close(*fd);
    return Error(Sprintf("%s is larger than %d bytes", path, maxBytes), EFBIG);
  }
  // The size is checked again while reading: the file may grow meanwhile.
  return readAndClose(*fd, path, static_cast<size_t>(st.st_size), maxBytes);
}

namespace {

// write may take fewer bytes than asked, so the loop moves on by what was taken: of 10 bytes with
// 4 written, the next call offers the 6 from offset 4. Empty data makes no call. The descriptor
// stays open for the caller.
Status writeAll(int fd, std::string_view data, const std::string& path) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path, errno);
    }
    off += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

Status WriteFile(const std::string& path, std::string_view data, FileMode mode) {
  if (Status t = FileSystemTestPoint("open", path); !t.ok()) return t.error();
  // The mode counts only when O_CREAT makes the file. O_TRUNC empties an existing one before the
  // first write, so a later failure does not bring its old content back.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return SystemError("open", path, errno);
  Status st = writeAll(fd, data, path);
  // Some file systems report a failed write only at close. An earlier write error takes
  // precedence, as it is nearer to the cause.
  if (close(fd) != 0 && st.ok()) return SystemError("close", path, errno);
  return st;
}

namespace {

// Copies from `in` to `out` with read and write, from where both stand;
// more than `limit` bytes in all (`copied` so far) fail with EFBIG.
Status copyByReading(int in, int out, const std::string& from, const std::string& to, size_t limit,
                     size_t& copied, bool& writing) {
  char buffer[1 << 16];
  while (true) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("read", from, errno);
    if (n == 0) return {};
    copied += static_cast<size_t>(n);
    // Checked before the write, so the target never receives more than `limit` bytes from here.
    if (copied > limit) return Error(Sprintf("%s is larger than %d bytes", from, limit), EFBIG);
    if (Status w = writeAll(out, std::string_view(buffer, static_cast<size_t>(n)), to); !w.ok()) {
      writing = true;
      return w;
    }
  }
}

// Copies from `in` to `out` inside the kernel, up to the end of the file or
// `size` bytes (its size when opened), whichever comes first; a file that
// reported no size goes to its end. Where that is refused before
// the first byte (another file system, a kernel without it, a file system
// that does not offer it, a file that reports no bytes), read and write do
// the work instead.
Status copyInKernel(int in, int out, const std::string& from, const std::string& to, size_t size,
                    size_t limit, size_t& copied, bool& writing) {
  while (size == 0 || copied < size) {
    // One byte past the limit is asked for, to tell a file that grew.
    size_t want = std::min<size_t>(limit - copied + 1, size_t{1} << 30);
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, want, 0);
    if (n < 0 && errno == EINTR) continue;
    // Covers an empty source too: the call returns 0, and the first read then confirms the end of
    // the file.
    if (n <= 0 && copied == 0) return copyByReading(in, out, from, to, limit, copied, writing);
    if (n < 0) {
      writing = true;
      return SystemError("copy", to, errno);
    }
    if (n == 0) return {};
    copied += static_cast<size_t>(n);
    // With a limit of 1000 and a source grown from 600 to 1200 bytes before the first call, 1001
    // bytes are asked for; if all arrive, 1001 > 1000 gives EFBIG.
    if (copied > limit) return Error(Sprintf("%s is larger than %d bytes", from, limit), EFBIG);
  }
  return {};
}

}  // namespace

// `*writing` follows the step under way: false while the source is opened and checked, true while
// the target is opened, and after the copy whatever the copy reported. Early returns depend on it
// being set before each step.
Result<size_t> CopyRegularFile(const std::string& from, const std::string& to, FileMode mode,
                               size_t maxBytes, bool* writing) {
  bool failedWriting = false;
  if (writing) *writing = false;
  struct stat st {};
  auto in = openRegular(from, st);
  if (!in.ok()) return in.error();
  // Comes before the target is opened, so a source known to be too large neither creates nor
  // truncates `to`.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    close(*in);
    return Error(Sprintf("%s is larger than %d bytes", from, maxBytes), EFBIG);
  }
  if (writing) *writing = true;
  if (Status t = FileSystemTestPoint("open", to); !t.ok()) {
    close(*in);
    return t.error();
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (out < 0) {
    int err = errno;
    close(*in);
    return SystemError("open", to, err);
  }
  if (writing) *writing = false;
  size_t copied = 0;
  Status result = copyInKernel(*in, out, from, to, static_cast<size_t>(st.st_size), maxBytes,
                               copied, failedWriting);
  close(*in);
  // A failed close of the target counts as a writing failure, but only when the copy itself went
  // well; otherwise the first error stays.
  if (close(out) != 0 && result.ok()) {
    failedWriting = true;
    result = SystemError("close", to, errno);
  }
  if (writing) *writing = failedWriting;
  if (!result.ok()) return result.error();
  return copied;
}

Status AtomicWriteFile(const std::string& path, std::string_view data, FileMode mode) {
  if (Status t = FileSystemTestPoint("write", path); !t.ok()) return t.error();
  // The temporary file sits in the target's own folder because rename can't cross file systems.
  // Being a new file, it takes its permissions from `mode`, not from the file it replaces.
  std::string tmp = path + ".tmp" + randomDigits();
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return SystemError("open", tmp, errno);
  Status st = writeAll(fd, data, tmp);
  // Flushed before the rename: otherwise a crash could leave the new name on a file whose data
  // never reached the disk.
  if (st.ok() && fsync(fd) != 0) st = SystemError("sync", tmp, errno);
  if (close(fd) != 0 && st.ok()) st = SystemError("close", tmp, errno);
  if (st.ok() && rename(tmp.c_str(), path.c_str()) != 0) st = SystemError("rename", tmp, errno);
  if (!st.ok()) {
    // Every failure after the open ends here, so no temporary file stays behind and `path` still
    // has its old content.
    unlink(tmp.c_str());
    return st;
  }
  // Make the rename itself durable.
  int dfd = open(DirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return {};
}

// Works in passes over `pending`, whose entry i belongs to `files[i]`. An error in the write,
// flush or close pass skips the later ones, so renaming starts only when every temporary file is
// complete. An empty list passes through all of them and succeeds.
Status AtomicWriteFiles(const std::vector<AtomicFile>& files, size_t* replaced) {
  if (replaced) *replaced = 0;
  struct Pending {
    std::string tmp;
    int fd = -1;
  };
  std::vector<Pending> pending;
  // Removes the temporary files from index `from` on. Those before it have been renamed, so their
  // temporary names no longer exist.
  auto dropTemps = [&](size_t from) {
    for (size_t i = from; i < pending.size(); ++i) {
      if (pending[i].fd >= 0) close(pending[i].fd);
      unlink(pending[i].tmp.c_str());
    }
  };
  Status st;
  for (const AtomicFile& file : files) {
    if (st = FileSystemTestPoint("write", file.path); !st.ok()) break;
    std::string tmp = file.path + ".tmp" + randomDigits();
    int fd =
        open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(file.mode));
    if (fd < 0) {
      st = SystemError("open", tmp, errno);
      break;
    }
    // Recorded before the write, so that a file whose write fails is closed and removed with the
    // rest.
    pending.push_back({tmp, fd});
    if (st = writeAll(fd, file.data, tmp); !st.ok()) break;
  }
  for (size_t i = 0; st.ok() && i < pending.size(); ++i) {
    if (fsync(pending[i].fd) != 0) st = SystemError("sync", pending[i].tmp, errno);
  }
  for (size_t i = 0; st.ok() && i < pending.size(); ++i) {
    int fd = pending[i].fd;
    // Marked closed before the call, whatever it returns: dropTemps would otherwise close the
    // number a second time, when it may already belong to another file.
    pending[i].fd = -1;
    if (close(fd) != 0) st = SystemError("close", pending[i].tmp, errno);
  }
  if (!st.ok()) {
    dropTemps(0);
    return st;
  }
  std::vector<std::string> folders;
  for (size_t i = 0; i < pending.size(); ++i) {
    const std::string& path = files[i].path;
    // The test point lies between renames only, so an error from it always finds at least one file
    // replaced.
    if (i > 0) st = FileSystemTestPoint("rename", path);
    if (st.ok() && rename(pending[i].tmp.c_str(), path.c_str()) != 0) {
      st = SystemError("rename", pending[i].tmp, errno);
    }
    if (!st.ok()) {
      // If the second of three renames fails, i is 1: temporary files 1 and 2 are removed,
      // `*replaced` stays 1, and the loop below still flushes the first file's folder before the
      // error is returned.
      dropTemps(i);
      break;
    }
    if (replaced) ++*replaced;
    std::string folder = DirName(path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  // Make the renames durable, each folder once.
  for (const std::string& folder : folders) {
    int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
  }
  return st;
}

// Uses lstat, so a symbolic link gives nothing even when it leads to a regular file.
std::optional<FileStamp> StampOfFile(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Whole seconds are scaled and the rest added: 2 s and 5 ns become 2000000005. The cast comes
  // first so that the product is computed in 64 bits.
  auto nanos = [](const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return FileStamp{.size = static_cast<uint64_t>(st.st_size),
                   .modified = nanos(st.st_mtim),
                   .changed = nanos(st.st_ctim)};
}

// Works from the far end back: for `a/b/c` with only `a` present, it calls itself for `a/b`, finds
// `a` there, then makes `a/b` and `a/b/c`. Each folder to be made passes the test point, the
// deepest first.
Status MakeDirs(const std::string& path, FileMode mode) {
  if (path.empty()) return {};
  if (IsDirectory(path)) return {};
  if (Status t = FileSystemTestPoint("mkdir", path); !t.ok()) return t.error();
  std::string parent = DirName(path);
  // The current folder and the root are never created, and a path that is its own parent would
  // recurse forever.
  if (parent != path && parent != "." && parent != "/") {
    Status st = MakeDirs(parent, mode);
    if (!st.ok()) return st;
  }
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    int err = errno;
    // Someone else may have made the folder since the check above, which is as good as making it
    // here. A file of that name remains an error.
    if (err == EEXIST && IsDirectory(path)) return {};
    return SystemError("mkdir", path, err);
  }
  return {};
}

Status MakeDir(const std::string& path, FileMode mode) {
  if (Status t = FileSystemTestPoint("mkdir", path); !t.ok()) return t.error();
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) return SystemError("mkdir", path, errno);
  return {};
}

Result<std::vector<std::string>> ListDir(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return SystemError("open", path, errno);
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    // The recursive callers rely on these two being left out: following them would revisit the
    // folder itself or climb to its parent.
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  // readdir promises no order. Strings compare by byte, so `B` comes before `a`.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

Status removeTree(const std::string& path) {
  struct stat st {};
  // lstat keeps the removal inside the tree: a link to a folder is unlinked as an entry, and what
  // it points to is not entered.
  if (lstat(path.c_str(), &st) != 0) {
    // An entry that vanished meanwhile is already in the wanted state; the same holds for unlink
    // and rmdir below.
    if (errno == ENOENT) return {};
    return SystemError("lstat", path, errno);
  }
  if (!S_ISDIR(st.st_mode)) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return SystemError("unlink", path, errno);
    return {};
  }
  // A folder without write permission cannot lose its entries: grant it.
  if ((st.st_mode & S_IWUSR) == 0 || (st.st_mode & S_IXUSR) == 0) {
    // A mode of 0555 becomes 0755. The result is not checked, since a folder that still can't be
    // changed shows up in the removals below.
    chmod(path.c_str(), st.st_mode | S_IRWXU);
  }
  std::optional<Error> first;
  auto names = ListDir(path);
  if (!names.ok()) {
    first = names.error();
  } else {
    for (const auto& name : *names) {
      Status s = removeTree(path + "/" + name);
      if (!s.ok() && !first) first = s.error();
    }
  }
  // When an entry could not be removed, rmdir fails as well because the folder is not empty; the
  // entry's error is kept, as it names the cause.
  if (rmdir(path.c_str()) != 0 && errno != ENOENT && !first) {
    first = SystemError("unlinkat", path, errno);
  }
  if (first) return *first;
  return {};
}

}  // namespace

// The test point is passed once for the whole tree, not for each entry.
Status RemoveAll(const std::string& path) {
  if (Status t = FileSystemTestPoint("remove", path); !t.ok()) return t.error();
  return removeTree(path);
}

// rmdir itself refuses a folder that has entries, so there is no separate check that another
// process could invalidate.
void RemoveIfEmpty(const std::string& path) {
  (void)rmdir(path.c_str());
}

Status RenamePath(const std::string& from, const std::string& to) {
  if (Status t = FileSystemTestPoint("rename", from); !t.ok()) return t.error();
  if (rename(from.c_str(), to.c_str()) != 0) {
    return Error("rename " + from + " " + to + ": " + SystemReason(errno), errno);
  }
  return {};
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  if (Status t = FileSystemTestPoint("rename", from); !t.ok()) return t.error();
#if defined(__APPLE__)
  if (renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) return {};
  // Only codes that can mean the flag is not supported go on to the fallback; others, such as
  // EEXIST for a taken target, are final.
  if (errno != ENOTSUP && errno != EINVAL) {
    return Error("rename " + from + " " + to + ": " + SystemReason(errno), errno);
  }
#elif defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) {
    return Error("rename " + from + " " + to + ": " + SystemReason(errno), errno);
  }
#endif
  // Without a kernel call for it (an old kernel, a file system that lacks it):
  // look first, then rename; another process could slip in between.
  struct stat st {};
  // lstat also finds a link to nothing, which the rename below would replace.
  if (lstat(to.c_str(), &st) == 0) {
    return Error("rename " + from + " " + to + ": " + SystemReason(EEXIST), EEXIST);
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    return Error("rename " + from + " " + to + ": " + SystemReason(errno), errno);
  }
  return {};
}

// mkdir is both the test and the claim: it fails with EEXIST when the name is taken, and another
// number is drawn. Other errors end the search at once, as a new name would not help.
Result<std::string> MakeTempDir(const std::string& parent) {
  if (Status t = FileSystemTestPoint("mkdirtemp", parent); !t.ok()) return t.error();
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string path = JoinPaths(parent, randomDigits());
    if (mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return SystemError("mkdirtemp", path, errno);
  }
  return SystemError("mkdirtemp", parent, EEXIST);
}

// Compares with the wall clock, so an entry dated in the future gives a negative age.
Result<long long> AgeInSeconds(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return SystemError("lstat", path, errno);
  return static_cast<long long>(time(nullptr) - st.st_mtime);
}

Result<std::string> ReadLink(const std::string& path) {
  std::string buffer(4096, '\0');
  ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
  if (n < 0) return SystemError("readlink", path, errno);
  // readlink adds no terminating null; its return value is the only sign of where the text ends.
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

namespace {

Status copyTree(const std::string& from, const std::string& to) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) return SystemError("lstat", from, errno);
  if (S_ISLNK(st.st_mode)) {
    auto target = ReadLink(from);
    if (!target.ok()) return target.error();
    // The link text is copied unchanged, so a relative link is resolved from its new place.
    if (symlink(target->c_str(), to.c_str()) != 0) return SystemError("symlink", to, errno);
    return {};
  }
  if (S_ISDIR(st.st_mode)) {
    // Starts with 0700 so that the entries can be created even when the source folder is
    // read-only; its real permissions follow once it is filled. mkdir also refuses a target that
    // exists.
    if (mkdir(to.c_str(), 0700) != 0) return SystemError("mkdir", to, errno);
    auto names = ListDir(from);
    if (!names.ok()) return names.error();
    for (const auto& name : *names) {
      // The first failure ends the copy and leaves what was copied so far in place.
      if (Status s = copyTree(JoinPaths(from, name), JoinPaths(to, name)); !s.ok()) return s;
    }
    if (chmod(to.c_str(), st.st_mode & 07777) != 0) return SystemError("chmod", to, errno);
    return {};
  }
  if (!S_ISREG(st.st_mode)) return {};  // sockets, fifos and devices are not copied
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return SystemError("open", from, errno);
  // The mode does not restrict this descriptor, so even a copy with mode 0444 can be written
  // through it.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    close(in);
    return SystemError("open", to, err);
  }
  Status result;
  char buffer[1 << 16];
  while (true) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = SystemError("read", from, errno);
      break;
    }
    if (n == 0) break;
    if (Status w = writeAll(out, std::string_view(buffer, static_cast<size_t>(n)), to); !w.ok()) {
      result = w;
      break;
    }
  }
  close(in);
  if (close(out) != 0 && result.ok()) result = SystemError("close", to, errno);
  // The mode given to open was reduced by the file-creation mask: a source of 0666 under mask 022
  // starts as 0644 and is set to 0666 here.
  if (result.ok()) fchmodat(AT_FDCWD, to.c_str(), st.st_mode & 07777, 0);
  return result;
}

}  // namespace

Status CopyTree(const std::string& from, const std::string& to) {
  if (Status t = FileSystemTestPoint("copy", to); !t.ok()) return t.error();
  return copyTree(from, to);
}

Result<std::string> RealPath(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  if (!r) return SystemError("realpath", path, errno);
  std::string out(r);
  // realpath allocated the buffer because it was given none, so it has to be released here.
  free(r);
  return out;
}

// Creates the lock file when needed and leaves it there afterwards. flock ties the lock to this
// open file, so a second Acquire of the same path in the same process waits as well.
Result<FileLock> FileLock::Acquire(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return SystemError("open", path, errno);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    return SystemError("lock", path, err);
  }
  return FileLock(fd);
}

Result<FileLock> FileLock::AcquireWaiting(const std::string& path, bool shared,
                                          const std::function<void()>& onWait,
                                          const std::function<Status()>& stop) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return SystemError("open", path, errno);
  bool told = false;
  // Tries without blocking and polls, because a blocked flock would give no chance to ask `stop`.
  // A lock that is free at the first try calls neither function.
  while (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      int err = errno;
      close(fd);
      return SystemError("lock", path, err);
    }
    if (!told && onWait) onWait();
    told = true;
    if (stop) {
      // Asked after each failed try and before the sleep, so a stop is noticed after about 50 ms
      // plus the time of the calls.
      if (Status s = stop(); !s.ok()) {
        close(fd);
        return s.error();
      }
    }
    usleep(50 * 1000);
  }
  return FileLock(fd);
}

// Closing the descriptor releases the lock. A moved-from value holds -1 and closes nothing, so the
// lock is given up once.
FileLock::~FileLock() {
  if (fd_ >= 0) close(static_cast<int>(fd_));
}

}  // namespace velum
