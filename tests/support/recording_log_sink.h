// RecordingLogSink: keeps every line a test logs, for assertions on the
// diagnostic log. LogCapture attaches one for the life of the object.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"

namespace vellumo::testing {

class RecordingLogSink final : public LogSink {
 public:
  void enqueue(std::string line) override {
    auto entry = nlohmann::json::parse(line);
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(entry));
  }
  // Every entry as JSON, in order.
  std::vector<nlohmann::json> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Forgets every entry kept so far.
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  // "area/code" of every entry, in order.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (const auto& line : lines()) out.push_back(line["area"].get<std::string>() + "/" + line.value("code", ""));
    return out;
  }
  // "level code" of the entries of one area ("-" for no code).
  std::vector<std::string> codes(const std::string& area) {
    std::vector<std::string> out;
    for (const auto& line : lines()) {
      if (line["area"] == area) out.push_back(line["level"].get<std::string>() + " " + line.value("code", std::string("-")));
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<nlohmann::json> lines_;
};

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<RecordingLogSink>()) { DiagnosticLog::attachSink(sink_); }
  ~LogCapture() { DiagnosticLog::attachSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> entries() { return sink_->entries(); }

 private:
  std::shared_ptr<RecordingLogSink> sink_;
};

}  // namespace vellumo::testing
