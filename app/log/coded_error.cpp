/*
 * Gives each typed failure its log code, a prefix for the kind joined to the value kept at
 * construction; the timeout code is fixed.
 */
#include "log/coded_error.h"

namespace vellumo {

FileSystemError::FileSystemError(const std::string& message, std::optional<int> osError)
    : CodedError(message), osError_(osError) {}

std::optional<std::string> FileSystemError::logCode() const {
  // A missing number still yields a code, so the entry keeps its kind.
  return osError_ ? "fs:" + std::to_string(*osError_) : std::string("fs:?");
}

PlatformError::PlatformError(std::string code, const std::string& message)
    : CodedError(message), code_(std::move(code)) {}

std::optional<std::string> PlatformError::logCode() const { return "platform:" + code_; }

TimeoutError::TimeoutError(const std::string& message) : CodedError(message) {}

std::optional<std::string> TimeoutError::logCode() const { return std::string("timeout"); }

}  // namespace vellumo
