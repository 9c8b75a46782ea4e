// StackFrames: a stack text made by StackTrace::capture(), as the frames the
// crash-report service reads.
#pragma once

#include <string>
#include <vector>

#include "platform/crash_report/crash_event.h"

namespace vellumo {

struct StackFrames {
  // The frames of `text`, oldest first. Lines of another form are skipped.
  static std::vector<crash_report::StackFrame> of(const std::string& text);
};

}  // namespace vellumo
