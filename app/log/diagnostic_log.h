// DiagnosticLog: the process-wide record of caught failures and notable events.
//
// Every subsystem reports what it survives here, with a short area text
// ("device", "prepare", "sync", ...). Calls are synchronous for the caller,
// return nothing and never throw: the entry is built and encoded in the
// caller, the file write happens later on the sink's writer. Safe to call
// from any thread, the database worker included.
//
// Until start-up attaches a sink, entries are not written anywhere; the
// telemetry hook, once installed, sees every entry after the sink.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "log/log_entry.h"

namespace vellumo {

class LogSink;

class DiagnosticLog {
 public:
  using TelemetryHook = std::function<void(const LogEntry&)>;

  // An error entry: type = the error's class name, code = errorCode(error).
  static void record(std::string_view area, const std::exception& error,
                     std::optional<std::string> stack = std::nullopt);
  // The same for a caught exception of any kind (`catch (...)`).
  static void record(std::string_view area, std::exception_ptr error,
                     std::optional<std::string> stack = std::nullopt);

  // A warning with a message code. With an error, the code becomes
  // messageCode + " " + the error's code, trimmed, and type its class name.
  static void warn(std::string_view area, std::string_view messageCode,
                   const std::exception* error = nullptr,
                   std::optional<std::string> stack = std::nullopt);
  static void warn(std::string_view area, std::string_view messageCode, std::exception_ptr error,
                   std::optional<std::string> stack = std::nullopt);

  // An info entry with area and code only.
  static void info(std::string_view area, std::string_view messageCode);

  // "sqlite:<n>", "platform:<code>", "fs:<errno>" or "fs:?", "timeout", or
  // none for errors that carry no code.
  static std::optional<std::string> errorCode(const std::exception& error);
  // The stable class name written in "type".
  static std::string typeName(const std::exception& error);

  // Start-up attaches the file sink once; tests may attach their own or none.
  static void attachSink(std::shared_ptr<LogSink> sink);
  static std::shared_ptr<LogSink> sink();
  // The hook runs on the logging thread; it must hand work to its own thread
  // where it needs one. A failure inside it is swallowed.
  static void setTelemetryHook(TelemetryHook hook);

 private:
  static void publish(LogEntry entry);
};

}  // namespace vellumo
