// HttpEnvelopeTransport: posts envelopes to the service, one at a time,
// through the on-disk EnvelopeQueue.
//
// Every envelope is queued on disk before it is posted and removed once the
// service took it (2xx) or refused it for good (another 4xx but 429). When the
// computer is offline or the service is busy (no answer, 429, 5xx), the queue
// is kept and sent again after a delay: the service's Retry-After when given,
// otherwise kFirstRetry doubling up to kMaxRetry. Creating the transport
// sends what earlier runs left in the queue.
//
// Lives on one thread with an event loop; the timer source is borrowed and
// must outlive the transport. Destroying it stops any upload in progress; the
// envelope stays queued.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include <QNetworkAccessManager>
#include <QPointer>

#include "platform/crash_report/crash_report_endpoint.h"
#include "platform/crash_report/envelope_queue.h"
#include "platform/crash_report/envelope_transport.h"
#include "platform/timer_source.h"

class QNetworkReply;

namespace vellumo::crash_report {

class HttpEnvelopeTransport final : public EnvelopeTransport {
 public:
  static constexpr std::chrono::milliseconds kFirstRetry{std::chrono::seconds(30)};
  static constexpr std::chrono::milliseconds kMaxRetry{std::chrono::minutes(30)};

  HttpEnvelopeTransport(CrashReportEndpoint endpoint, std::filesystem::path queueFolder, TimerSource& timers);
  ~HttpEnvelopeTransport() override;
  HttpEnvelopeTransport(const HttpEnvelopeTransport&) = delete;
  HttpEnvelopeTransport& operator=(const HttpEnvelopeTransport&) = delete;

  void send(const Envelope& envelope) override;
  // True while an upload is on its way.
  bool isBusy() const { return !reply_.isNull(); }

 private:
  void pump();
  void finished(QNetworkReply* reply, const std::filesystem::path& file);
  void retryLater(std::chrono::milliseconds delay);

  CrashReportEndpoint endpoint_;
  EnvelopeQueue queue_;
  TimerSource& timers_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  std::unique_ptr<PendingTimer> retry_;
  std::chrono::milliseconds nextDelay_ = kFirstRetry;
};

}  // namespace vellumo::crash_report
