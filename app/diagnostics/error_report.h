// ErrorReport: one uncaught error on its way to becoming a crash report.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

struct ErrorReport {
  std::string area;       // the hook that caught the error
  std::string errorType;  // the error's stable class name
  std::optional<std::string> errorCode;
  std::string stack;      // StackTrace text; empty when none was given
  bool fatal = true;

  // Type and code as the diagnostic log names them.
  static ErrorReport of(std::string_view area, const std::exception& error, std::optional<std::string> stack,
                        bool fatal);
  // For `catch (...)`: errors of no known kind get the type "unknown".
  static ErrorReport of(std::string_view area, std::exception_ptr error, std::optional<std::string> stack,
                        bool fatal);
};

}  // namespace vellumo
