// CrashReportClient: the crash-report client the telemetry code talks to.
//
// The client does nothing until started and again after close: captures are
// dropped, traces are inactive. Started, it keeps a scope (tags, user, the
// newest breadcrumbs) that every error event carries, runs the before-send
// hooks and hands what survives to its transport. It captures nothing by
// itself: no error handler of the process is touched.
//
// Single-threaded: every call comes from the thread that started the client.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/crash_report/client_options.h"
#include "platform/crash_report/client_span.h"
#include "platform/crash_report/crash_event.h"

namespace vellumo::crash_report {

// The part of the scope that one update changes.
struct ClientScope {
  std::map<std::string, std::string> tags;
  std::optional<ReportUser> user;
};

class CrashReportClient {
 public:
  virtual ~CrashReportClient() = default;

  // Starts with the options (a running client is closed first). Throws when
  // the client cannot start; it is then not running.
  virtual void start(CrashReportClientOptions options) = 0;
  // Stops sending and forgets the scope. Envelopes already queued on disk stay
  // there for the next start.
  virtual void close() = 0;
  virtual bool isRunning() const = 0;
  // Where the client keeps its data on this computer (empty while stopped).
  virtual std::filesystem::path storePath() const = 0;

  // Changes tags and user in one step.
  virtual void configureScope(const std::function<void(ClientScope&)>& update) = 0;
  // Passes the breadcrumb through the before-breadcrumb hook and keeps it.
  virtual void addBreadcrumb(Breadcrumb breadcrumb) = 0;
  // Fills the event from the scope and the options, runs the before-send hook
  // and sends what it returns. Returns the event id, or none when dropped.
  virtual std::optional<std::string> captureEvent(CrashEvent event, const EventHint& hint) = 0;
  // Starts a trace with a name, an operation and an origin.
  virtual std::shared_ptr<ClientSpan> startTransaction(const std::string& name, const std::string& operation,
                                                       const std::string& origin) = 0;
};

}  // namespace vellumo::crash_report
