// LogEntry: one line of the diagnostic log, and its stored JSON form.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

enum class LogLevel { info, warning, error };

// "info", "warning" or "error": the stored name.
const char* logLevelName(LogLevel level);
// "LogLevel." + the value name: the enum's text form.
std::string toString(LogLevel level);

struct LogEntry {
  // The version of the log's line format, written in every line.
  static constexpr const char* kFormatVersion = "0.1.0";

  std::chrono::sys_time<std::chrono::microseconds> time;
  LogLevel level = LogLevel::info;
  std::string area;
  std::optional<std::string> type;
  std::optional<std::string> code;
  std::optional<std::string> stack;
  std::string version = kFormatVersion;

  // Keys in the order time, level, area, type, code, stack, version; absent
  // values are left out. The time reads "2026-01-02T03:04:05.678Z", with the
  // microseconds appended only when they are not zero.
  nlohmann::ordered_json toJson() const;

  // ISO 8601 UTC text of a time in the log's form.
  static std::string formatTime(std::chrono::sys_time<std::chrono::microseconds> time);
};

}  // namespace vellumo
