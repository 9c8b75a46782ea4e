// The bare requests of the sync benchmarks' baselines: a plain
// QNetworkAccessManager request with the headers the service expects, and
// the wait for its whole reply.
#pragma once

#include <QtCore/QEventLoop>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace vellumo::bench {

// Waits for the reply in a nested loop; gives its body.
inline QByteArray waitFor(QNetworkReply* reply) {
  if (!reply->isFinished()) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  QByteArray body = reply->readAll();
  reply->deleteLater();
  return body;
}

inline QNetworkRequest bareRequest(const QString& url, const QByteArray& contentType, const QByteArray& token = "tok") {
  QNetworkRequest request{QUrl(url)};
  request.setRawHeader("Authorization", "Bearer " + token);
  request.setRawHeader("Accept", "application/json");
  if (!contentType.isEmpty()) request.setRawHeader("Content-Type", contentType);
  return request;
}

}  // namespace vellumo::bench
