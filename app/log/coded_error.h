// CodedError: the base of this program's own error types that carry a log code.
//
// The diagnostic log asks every error for its code ("sqlite:5", "fs:13",
// "platform:denied", "timeout"); errors of other libraries map through
// DiagnosticLog::errorCode. Subsystems derive their typed failures from here
// (or from std::runtime_error when they have no code).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace vellumo {

class CodedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The code written in the log's "code" field, or none.
  virtual std::optional<std::string> logCode() const = 0;
};

// A file-system failure. `osError` is the operating system's error number
// when the failure came with one.
class FileSystemError : public CodedError {
 public:
  FileSystemError(const std::string& message, std::optional<int> osError);
  std::optional<int> osError() const { return osError_; }
  std::optional<std::string> logCode() const override;

 private:
  std::optional<int> osError_;
};

// A failure reported by a platform layer (a channel, secure storage, ...).
class PlatformError : public CodedError {
 public:
  PlatformError(std::string code, const std::string& message);
  const std::string& code() const { return code_; }
  std::optional<std::string> logCode() const override;

 private:
  std::string code_;
};

// An operation that did not finish within its time limit.
class TimeoutError : public CodedError {
 public:
  explicit TimeoutError(const std::string& message);
  std::optional<std::string> logCode() const override;
};

}  // namespace vellumo
