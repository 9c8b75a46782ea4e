/*
 * Cuts down what the crash-report client is about to send. Error events must carry an ErrorReport
 * in their hint and traces must bear a known name; otherwise the hook returns none. Both kinds
 * then go through scrub, which clears fields, shortens paths and keeps only listed contexts, tags
 * and breadcrumbs. Each hook treats the transaction name in its own way, so scrub leaves it alone.
 */
#include "diagnostics/crash_report_scrubber.h"

#include <array>

#include "diagnostics/breadcrumb_filter.h"
#include "diagnostics/crash_report_tags.h"
#include "diagnostics/error_report.h"
#include "log/home_folders.h"
#include "diagnostics/perf_trace.h"

namespace vellumo {
namespace {

using crash_report::CrashEvent;
using crash_report::StackFrame;

void scrubOptional(std::optional<std::string>& text) {
  if (text) text = CrashReportScrubber::scrubPath(*text);
}

void scrubFrames(std::vector<StackFrame>& frames) {
  for (auto& frame : frames) {
    scrubOptional(frame.absPath);
    scrubOptional(frame.filename);
    scrubOptional(frame.package);
  }
}

bool isRuntime(const nlohmann::json& value) {
  // The object test comes first because value() throws on JSON that is not an object.
  return value.is_object() && value.value("type", std::string()) == "runtime";
}

bool isOurTrace(const std::string& name) {
  // A trace whose name is not in this list is dropped whole, so a new PerfTrace has to be added
  // here to be sent. The segment list below works the same way for single spans.
  for (auto trace : {PerfTrace::appStart, PerfTrace::pageOpen, PerfTrace::searchQuery, PerfTrace::syncCycle,
                     PerfTrace::backupCreate, PerfTrace::mapLayout}) {
    if (name == wireName(trace)) return true;
  }
  return false;
}

bool isOurSegment(const std::string& operation) {
  for (auto segment : {PerfSegment::blocksLoad, PerfSegment::ftsQuery, PerfSegment::layoutIsolate}) {
    if (operation == wireName(segment)) return true;
  }
  return false;
}

}  // namespace

std::string CrashReportScrubber::scrubPath(const std::string& path) { return HomeFolders::shortened(path); }

bool CrashReportScrubber::isAllowedContext(const std::string& name, const nlohmann::json& value) {
  static constexpr std::array<std::string_view, 5> kAllowed = {"app", "os", "device", "culture", "trace"};
  if (std::find(kAllowed.begin(), kAllowed.end(), name) != kAllowed.end()) return true;
  if (isRuntime(value)) return true;
  // The test for empty is needed because all_of is true for an empty array, which would let it
  // pass under any name.
  return value.is_array() && !value.empty() && std::all_of(value.begin(), value.end(), isRuntime);
}

void CrashReportScrubber::scrub(CrashEvent& event) {
  event.message.reset();
  event.serverName.reset();
  event.request.reset();
  event.modules.reset();
  event.culprit.reset();
  event.extra = nlohmann::json::object();

  for (auto& exception : event.exceptions) scrubFrames(exception.frames);
  for (auto& thread : event.threads) scrubFrames(thread.frames);
  for (auto& image : event.debugImages) {
    scrubOptional(image.codeFile);
    scrubOptional(image.debugFile);
  }

  // Whole contexts go first; the calls below then take single keys out of those that stay.
  std::erase_if(event.contexts, [](const auto& entry) { return !isAllowedContext(entry.first, entry.second); });
  const auto erase = [&](const char* context, const char* key) {
    auto it = event.contexts.find(context);
    // Erasing by key throws on JSON that is not an object, so other values are left as they are.
    if (it != event.contexts.end() && it->second.is_object()) it->second.erase(key);
  };
  erase("device", "name");
  erase("app", "device_app_hash");
  erase("culture", "timezone");

  if (event.user && event.user->id) {
    // Built anew from the id alone, so the user's other fields are left blank. A user without an
    // id is removed.
    event.user = crash_report::ReportUser{event.user->id, {}, {}, {}};
  } else {
    event.user.reset();
  }
  std::erase_if(event.tags, [](const auto& entry) { return !CrashReportTags::isAllowed(entry.first); });
  // The same test as in the breadcrumb hook, applied again to what the event carries.
  std::erase_if(event.breadcrumbs, [](const auto& b) { return !BreadcrumbFilter::passes(b); });
}

std::optional<CrashEvent> CrashReportScrubber::beforeSend(CrashEvent event, const crash_report::EventHint& hint) {
  const auto entry = hint.values.find(kReportHint);
  if (entry == hint.values.end()) return std::nullopt;
  // The pointer form of any_cast gives null for another type instead of throwing, so a wrong entry
  // drops the event.
  const auto* report = std::any_cast<ErrorReport>(&entry->second);
  if (!report) return std::nullopt;
  scrub(event);
  // An error event has no use for the transaction name; in a trace it is the name just checked,
  // and it stays.
  event.transaction.reset();
  for (auto& exception : event.exceptions) {
    // Every exception of the event gets the same type and code, whatever the client had put there.
    exception.type = report->errorType;
    exception.value = report->errorCode;
    exception.module.reset();
  }
  return event;
}

std::optional<CrashEvent> CrashReportScrubber::beforeSendTransaction(CrashEvent event) {
  if (!event.transaction || !isOurTrace(*event.transaction)) return std::nullopt;
  // The names compared here are those ClientPerfSpan::child gives its client spans.
  std::erase_if(event.spans, [](const auto& span) { return !isOurSegment(span.operation); });
  scrub(event);
  return event;
}

}  // namespace vellumo
