// Writing a file piece by piece, for data that arrives over time (a download)
// and is too large to hold in memory first.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/fs.h"

namespace velum {

// An open file for writing, closed when the value is destroyed.
class FileWriter {
 public:
  // Creates the file (or truncates an existing one) with `mode`.
  static Result<FileWriter> Create(const std::string& path, FileMode mode);
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) = delete;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();

  // Appends the data.
  Status Write(std::string_view data);
  // Closes the file, reporting a failure to write it out.
  Status Close();

 private:
  FileWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

}  // namespace velum
