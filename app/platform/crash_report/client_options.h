// CrashReportClientOptions: what the crash-report client is started with.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/crash_report/crash_event.h"

namespace vellumo::crash_report {

struct CrashReportClientOptions {
  // The service's endpoint: "https://<public key>@<host>/<project>". Empty:
  // the client runs but nothing leaves the computer.
  std::string endpoint;
  std::string environment;
  std::string release;
  std::string dist;
  // Chance that an error event, and a trace, is sent (0 to 1).
  double sampleRate = 1.0;
  double tracesSampleRate = 0.0;
  // The scope keeps the newest breadcrumbs up to this number.
  std::size_t maxBreadcrumbs = 100;
  // Where the client keeps what it has not sent yet. Created when needed.
  std::filesystem::path storePath;

  // Each hook returns the (possibly changed) value to keep, or none to drop it.
  std::function<std::optional<CrashEvent>(CrashEvent, const EventHint&)> beforeSend;
  std::function<std::optional<CrashEvent>(CrashEvent)> beforeSendTransaction;
  std::function<std::optional<Breadcrumb>(Breadcrumb)> beforeBreadcrumb;
};

}  // namespace vellumo::crash_report
