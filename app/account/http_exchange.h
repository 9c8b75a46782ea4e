// HttpExchange: one HTTP request over a QNetworkAccessManager with a time
// limit for the reply head and another for the body, and a cap on the body
// counted while it arrives. Shared by the account requests and the photo
// download.
#pragma once

#include <QCoroTask>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <chrono>
#include <optional>
#include <string>

namespace vellumo {

class TimerSource;

struct HttpOutcome {
  // The HTTP status; 0 when no answer came.
  int status = 0;
  QByteArray body;
  // Lower-cased header names.
  QList<QNetworkReply::RawHeaderPair> headers;
  // Set when no answer came, or the body was cut: "socket", "tls",
  // "timeout", "client", or "too_large" when the cap was passed.
  std::optional<std::string> failure;

  QByteArray header(const QByteArray& lowerName) const;
};

struct HttpExchange {
  // `body` is sent when not null. Never throws for a transport failure.
  static QCoro::Task<HttpOutcome> run(QNetworkAccessManager& http, QNetworkRequest request, QByteArray method,
                                      std::optional<QByteArray> body, std::chrono::milliseconds timeout,
                                      qint64 maxBodyBytes, TimerSource& timers);
};

}  // namespace vellumo
