// CrashReporter: whether traces may start, and the client they start on.
#pragma once

#include <memory>

#include "diagnostics/crash_report_options.h"

namespace vellumo {

class CrashReporter {
 public:
  explicit CrashReporter(std::shared_ptr<CrashReportOptions> options) : options_(std::move(options)) {}
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  CrashReportOptions& options() const { return *options_; }

 private:
  std::shared_ptr<CrashReportOptions> options_;
  bool enabled_ = false;
};

}  // namespace vellumo
