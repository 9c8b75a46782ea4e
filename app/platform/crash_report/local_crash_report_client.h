// LocalCrashReportClient: our own crash-report client.
//
// It builds events and traces in the service's form, keeps the scope and the
// newest breadcrumbs, runs the before-send hooks, and hands envelopes to a
// transport made at start from the options. By default that is the
// HttpEnvelopeTransport for a valid endpoint, and none for an empty one:
// then nothing is queued and nothing leaves the computer. A non-empty
// endpoint that does not parse fails the start.
//
// The clock and the timer source are borrowed and must outlive the client.
// Single-threaded, like the interface.
#pragma once

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/crash_report/crash_report_client.h"
#include "platform/crash_report/envelope_transport.h"
#include "platform/timer_source.h"

namespace vellumo::crash_report {

class LocalCrashReportClient final : public CrashReportClient {
 public:
  using TransportFactory = std::function<std::unique_ptr<EnvelopeTransport>(const CrashReportClientOptions&)>;
  // Uniform in [0, 1): decides sampling.
  using Random = std::function<double()>;

  LocalCrashReportClient(Clock& clock, TimerSource& timers, TransportFactory transports = {}, Random random = {});
  ~LocalCrashReportClient() override;
  LocalCrashReportClient(const LocalCrashReportClient&) = delete;
  LocalCrashReportClient& operator=(const LocalCrashReportClient&) = delete;

  // The default factory, for an endpoint and a queue folder.
  static TransportFactory httpTransports(TimerSource& timers);

  void start(CrashReportClientOptions options) override;
  void close() override;
  bool isRunning() const override;
  std::filesystem::path storePath() const override;
  void configureScope(const std::function<void(ClientScope&)>& update) override;
  void addBreadcrumb(Breadcrumb breadcrumb) override;
  std::optional<std::string> captureEvent(CrashEvent event, const EventHint& hint) override;
  std::shared_ptr<ClientSpan> startTransaction(const std::string& name, const std::string& operation,
                                               const std::string& origin) override;

  struct Session;

 private:
  Clock& clock_;
  TransportFactory transports_;
  Random random_;
  std::shared_ptr<Session> session_;
};

}  // namespace vellumo::crash_report
