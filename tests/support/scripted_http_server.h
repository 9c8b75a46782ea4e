// ScriptedHttpServer: the part every fake service of the tests shares. A
// real HTTP server on 127.0.0.1 that keeps every request it receives and
// answers a route from the answers a test scripted for it (status, body,
// headers, delay; each used once, in order) before the fake's own
// behaviour.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtHttpServer/QAbstractHttpServer>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class QTcpSocket;

namespace vellumo::testing {

class ScriptedHttpServer : public QAbstractHttpServer {
 public:
  struct Request {
    QString method;
    QString path;
    QUrlQuery query;
    // Names lower-cased.
    std::map<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& lowerName) const;
    nlohmann::json json() const;
    QUrlQuery form() const { return QUrlQuery(QString::fromUtf8(body)); }
    // The token of an "Authorization: Bearer" header; none without one.
    std::optional<std::string> bearerToken() const { return bearerOf(header("authorization")); }
  };
  struct Answer {
    int status = 200;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0};

    static Answer json(int status, const nlohmann::json& body);
    // {"error": error, "message": message} with that status.
    static Answer error(int status, const std::string& error, const std::string& message);
  };

  // The token of an Authorization header's value, if it is a bearer one.
  static std::optional<std::string> bearerOf(const QByteArray& authorization);

  quint16 port() const { return port_; }

  // Queues answers for "METHOD /path", each used once, in order.
  void script(const QString& method, const QString& path, Answer answer);

  // The requests received, in order.
  std::vector<Request> requests;
  std::vector<Request> requestsTo(const QString& method, const QString& path) const;

 protected:
  // Listens on a free port of this computer only: nothing outside it may
  // reach a test's server. `name` names the fake if that fails.
  void listenOnLoopback(const char* name);

  // Records the request and answers it.
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  static Request readRequest(const QHttpServerRequest& incoming);
  bool hasScriptFor(const Request& request) const;
  // The next scripted answer of the request's route, else builtIn's.
  Answer answer(const Request& request);
  virtual Answer builtIn(const Request& request) = 0;
  // Writes the answer once its delay has passed.
  void send(const QHttpServerRequest& incoming, QTcpSocket* socket, const Answer& reply);

 private:
  quint16 port_ = 0;
  std::map<QString, std::deque<Answer>> scripted_;
};

}  // namespace vellumo::testing
