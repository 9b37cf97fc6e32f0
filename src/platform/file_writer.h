// Writing a file piece by piece, for data that need not be held in memory
// whole (an archive's entry as it is unpacked).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/fs.h"

namespace velum {

// An open file being written, closed when the value is destroyed.
class FileWriter {
 public:
  // Creates `path` with `mode` (reduced by the file-creation mask), or
  // truncates an existing file, which keeps its permissions.
  static Result<FileWriter> Create(const std::string& path, FileMode mode);
  FileWriter(FileWriter&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
  }
  FileWriter& operator=(FileWriter&&) = delete;
  FileWriter(const FileWriter&) = delete;
  ~FileWriter();

  // Appends the data.
  Status Write(std::string_view data);
  // Closes the file, reporting what closing found.
  Status Close();

 private:
  FileWriter(std::intptr_t fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  std::intptr_t fd_;  // a descriptor, or a HANDLE on Windows; -1 once closed
  std::string path_;
};

}  // namespace velum
