// The error value every fallible operation returns, and the result type that
// carries either a value or such an error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/format.h"

namespace velum {

// An error: its full text, and the error it wraps (if any). The full text is
// made once, when the error is made, by filling "%w" with the cause's text.
class Error {
 public:
  explicit Error(std::string text, int code = 0) : text_(std::move(text)), code_(code) {}

  const std::string& text() const { return text_; }
  // The wrapped error, or nullptr.
  const Error* cause() const { return cause_.get(); }
  // The innermost error of the chain.
  const Error& root() const { return cause_ ? cause_->root() : *this; }
  // The operating system's error number behind a file-system or process
  // error (errno), 0 for others.
  int code() const { return code_; }

  // Builds an error from a format and its arguments; the first argument that
  // is an Error becomes the wrapped cause and fills "%w".
  template <typename... Args>
  static Error Format(std::string_view format, const Args&... args) {
    Error e(Sprintf(format, args...));
    e.adoptCause(args...);
    return e;
  }

 private:
  void adoptCause() {}
  template <typename T, typename... Rest>
  void adoptCause(const T& first, const Rest&... rest) {
    if constexpr (std::is_same_v<T, Error>) {
      if (!cause_) {
        cause_ = std::make_shared<Error>(first);
        return;
      }
    }
    adoptCause(rest...);
  }

  std::string text_;
  int code_ = 0;
  std::shared_ptr<const Error> cause_;
};

// Shorthand for Error::Format, in the spirit of "couldn't install user.js: %w".
template <typename... Args>
Error Errorf(std::string_view format, const Args&... args) {
  return Error::Format(format, args...);
}

inline FmtArg ToFmtArg(const Error& e) {
  return FmtArg(e.text());
}

// A value or an error. Result<void> carries only the error, if any.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  const Error& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<Error> error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

// True when the innermost cause is a "no such file or directory" error.
bool IsNotFound(const Error& e);

}  // namespace velum
