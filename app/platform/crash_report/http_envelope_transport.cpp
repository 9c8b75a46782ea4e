/*
 * Drains an on-disk queue to the service by HTTP POST, one file at a time. Construction, a new
 * envelope, an accepted or refused upload and a fired retry timer all lead to pump(), which posts
 * only when no upload is running and no retry is waiting. finished() then either deletes the file
 * and moves on, or keeps it and arms the timer.
 */
#include "platform/crash_report/http_envelope_transport.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace vellumo::crash_report {
namespace {

constexpr const char* kClientName = "vellumo.crash_report/0.1.0";

}  // namespace

HttpEnvelopeTransport::HttpEnvelopeTransport(CrashReportEndpoint endpoint, std::filesystem::path queueFolder,
                                             TimerSource& timers)
    : endpoint_(std::move(endpoint)), queue_(std::move(queueFolder)), timers_(timers) {
  pump();
}

HttpEnvelopeTransport::~HttpEnvelopeTransport() {
  if (reply_) {
    // abort() emits finished at once; without the disconnect it would call finished() on an object
    // being destroyed.
    reply_->disconnect();
    reply_->abort();
    reply_->deleteLater();
  }
}

void HttpEnvelopeTransport::send(const Envelope& envelope) {
  queue_.push(envelope.serialize());
  pump();
}

void HttpEnvelopeTransport::pump() {
  if (reply_ || (retry_ && retry_->isActive())) return;
  for (const auto& file : queue_.pending()) {
    const auto body = queue_.read(file);
    // An unreadable file is dropped so that it cannot hold up those behind it.
    if (!body) {
      queue_.remove(file);
      continue;
    }
    QNetworkRequest request(endpoint_.envelopeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", QByteArray("Sentry sentry_version=7, sentry_client=") + kClientName +
                                              ", sentry_key=" + QByteArray::fromStdString(endpoint_.publicKey));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_.post(request, QByteArray::fromStdString(*body));
    reply_ = reply;
    QObject::connect(reply, &QNetworkReply::finished, &network_, [this, reply, file] { finished(reply, file); });
    return;
  }
}

void HttpEnvelopeTransport::finished(QNetworkReply* reply, const std::filesystem::path& file) {
  reply->deleteLater();
  // Cleared before pump() runs, which would otherwise see an upload in progress and return.
  reply_.clear();
  // With no answer the attribute is empty and status is 0, which falls through to the retry.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 200 && status < 300) {
    queue_.remove(file);
    nextDelay_ = kFirstRetry;
    pump();
    return;
  }
  if (status >= 400 && status < 500 && status != 429) {
    // Refused for good: sending it again would be refused again.
    queue_.remove(file);
    pump();
    return;
  }
  // Successive failures wait 30 s, then 1, 2, 4, 8, 16 and 30 min (32 capped); only a 2xx resets
  // this.
  auto delay = nextDelay_;
  bool ok = false;
  // A Retry-After in date form does not parse as a number, so the doubling delay applies.
  const long long retryAfter = reply->rawHeader("Retry-After").toLongLong(&ok);
  if (ok && retryAfter > 0) {
    delay = std::chrono::seconds(retryAfter);
  } else {
    nextDelay_ = std::min(nextDelay_ * 2, kMaxRetry);
  }
  retryLater(std::clamp(delay, std::chrono::milliseconds(std::chrono::seconds(1)), kMaxRetry));
}

void HttpEnvelopeTransport::retryLater(std::chrono::milliseconds delay) {
  // The handle stays until the next retry replaces it; once fired it reads
  // inactive, which is all pump() looks at.
  retry_ = timers_.start(delay, [this] { pump(); });
}

}  // namespace vellumo::crash_report
