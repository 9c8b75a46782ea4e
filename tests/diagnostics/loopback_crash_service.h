// LoopbackCrashService: a crash-report service on 127.0.0.1 for tests. It
// takes envelopes on /api/<project>/envelope/, keeps what it received and
// answers with the statuses it is told (200 once they are used up).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace vellumo::testing {

class LoopbackCrashService {
 public:
  struct Received {
    std::string path;
    std::string auth;
    std::string contentType;
    std::string body;
  };

  LoopbackCrashService() {
    server_.route("/api/<arg>/envelope/", QHttpServerRequest::Method::Post,
                  [this](const QString& project, const QHttpServerRequest& request) {
                    received.push_back({"/api/" + project.toStdString() + "/envelope/",
                                        request.value("X-Sentry-Auth").toStdString(),
                                        request.value("Content-Type").toStdString(), request.body().toStdString()});
                    auto status = QHttpServerResponder::StatusCode::Ok;
                    if (!statuses.empty()) {
                      status = statuses.front();
                      statuses.pop_front();
                    }
                    QHttpServerResponse response(status);
                    if (!retryAfter.empty()) response.addHeader("Retry-After", QByteArray::fromStdString(retryAfter));
                    return response;
                  });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }

  quint16 port() const { return port_; }
  // The endpoint text for this server, with a key of 32 hex digits.
  std::string endpoint(const std::string& project = "42") const {
    return "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(port_) + "/" + project;
  }

  std::vector<Received> received;
  std::deque<QHttpServerResponder::StatusCode> statuses;
  // Sent as Retry-After with every answer when not empty.
  std::string retryAfter;

 private:
  QHttpServer server_;
  quint16 port_ = 0;
};

}  // namespace vellumo::testing
