// ErrorHooks: where failures that no caller caught end up.
//
// Two kinds reach it: errors the UI toolkit reports (an exception out of an
// event handler, a critical message of Qt's own) and asynchronous errors
// nobody awaited (startDetached). Each is logged, then handed to telemetry,
// which decides whether it becomes a crash report; the program goes on. The
// log entry is written even with diagnostics off.
//
// UI thread; install once at start-up.
#pragma once

#include <stdexcept>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace vellumo {

class ErrorHooks {
 public:
  // What becomes of a failure after it has been logged: telemetry's
  // reportError(area, error, stack, fatal) at start-up, a recorder in tests.
  using Report = std::function<void(const std::string& area, std::exception_ptr error,
                                    std::optional<std::string> stack, bool fatal)>;

  // The area under which errors of the UI toolkit are logged.
  static constexpr const char* kUiArea = "qt";
  // The area of uncaught asynchronous errors.
  static constexpr const char* kPlatformArea = "platform";

  // Installs both hooks and Qt's message handler; an earlier message handler
  // still sees every message.
  static void install(Report report);
  // Removes the hooks (tests).
  static void uninstall();

  // An error the UI toolkit reports; silent ones are reported as not fatal.
  static void onUiError(std::exception_ptr error, std::optional<std::string> stack, bool silent);
  // An asynchronous error nobody awaited, already logged under `area`;
  // reported as fatal under "platform".
  static void onUncaughtError(const std::string& area, std::exception_ptr error);
};

// A critical message of Qt's own, as an error to log and report.
class QtCriticalMessage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vellumo
