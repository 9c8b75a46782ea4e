// CapturingLogSink: keeps the log entries of a test as "area/code" texts.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagnostics/diagnostic_log.h"
#include "diagnostics/file_log_sink.h"

namespace vellumo::testing {

class CapturingLogSink : public LogSink {
 public:
  void enqueue(std::string line) override {
    const auto entry = nlohmann::json::parse(line);
    std::lock_guard lock(mutex_);
    entries_.push_back(entry["area"].get<std::string>() + "/" + entry.value("code", ""));
  }
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// Attaches a capturing sink for the life of the object.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<CapturingLogSink>()) { DiagnosticLog::attachSink(sink_); }
  ~LogCapture() { DiagnosticLog::attachSink(nullptr); }
  std::vector<std::string> entries() { return sink_->entries(); }

 private:
  std::shared_ptr<CapturingLogSink> sink_;
};

}  // namespace vellumo::testing
