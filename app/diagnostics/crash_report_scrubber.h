// CrashReportScrubber: the before-send hooks. Of what the client would send,
// only our own error reports and our own traces leave, stripped of personal
// and environment fields.
#pragma once

#include <optional>
#include <string>

#include "platform/crash_report/crash_event.h"

namespace vellumo {

class CrashReportScrubber {
 public:
  // The hint entry that carries the ErrorReport of an event we send.
  static constexpr const char* kReportHint = "vellumo.report";

  // Drops events without our report; the exception's type and value become
  // the report's error type and code, so the error's message never leaves.
  static std::optional<crash_report::CrashEvent> beforeSend(crash_report::CrashEvent event,
                                                            const crash_report::EventHint& hint);
  // Drops traces that are not one of ours and spans of other operations.
  static std::optional<crash_report::CrashEvent> beforeSendTransaction(crash_report::CrashEvent event);
  // Removes message, server name, request, modules, culprit and extra data;
  // shortens home folders in paths to "~/"; keeps only allowed contexts and
  // tags, the user's id and the breadcrumbs the filter lets through.
  static void scrub(crash_report::CrashEvent& event);
  // Each "/Users/<name>/", "/home/<name>/" or "C:\Users\<name>\" becomes "~/".
  static std::string scrubPath(const std::string& path);
  static bool isAllowedContext(const std::string& name, const nlohmann::json& value);
};

}  // namespace vellumo
