/*
 * Each request is copied into a plain record, kept for the test to read, then answered from the
 * queue scripted for its method and path, or by the subclass's builtIn() when that queue is empty.
 * Replies are written at once or from a timer on the server, so a delayed one does not block other
 * requests.
 */
#include "support/scripted_http_server.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace vellumo::testing {

namespace {

QString methodName(QHttpServerRequest::Method method) {
  switch (method) {
    case QHttpServerRequest::Method::Get:
      return "GET";
    case QHttpServerRequest::Method::Post:
      return "POST";
    case QHttpServerRequest::Method::Delete:
      return "DELETE";
    case QHttpServerRequest::Method::Put:
      return "PUT";
    case QHttpServerRequest::Method::Patch:
      return "PATCH";
    // Methods not listed share one name, so a script for HEAD has to be registered as "OTHER".
    default:
      return "OTHER";
  }
}

// The key under which scripts are stored and looked up. It leaves out the query: a GET of /a?x=1
// uses the script for "GET /a".
QString routeOf(const QString& method, const QString& path) { return method + " " + path; }

}  // namespace

// Names are stored in lower case, so a mixed-case argument finds nothing. A missing header and an
// empty one both give an empty array.
QByteArray ScriptedHttpServer::Request::header(const QByteArray& lowerName) const {
  const auto found = headers.find(lowerName);
  return found == headers.end() ? QByteArray() : found->second;
}

// A malformed or empty body gives a discarded value instead of throwing; check is_discarded()
// before reading from it.
nlohmann::json ScriptedHttpServer::Request::json() const {
  return nlohmann::json::parse(body.toStdString(), nullptr, false);
}

ScriptedHttpServer::Answer ScriptedHttpServer::Answer::json(int status, const nlohmann::json& body) {
  Answer answer;
  answer.status = status;
  answer.body = QByteArray::fromStdString(body.dump());
  answer.headers = {{"Content-Type", "application/json"}};
  return answer;
}

ScriptedHttpServer::Answer ScriptedHttpServer::Answer::error(int status, const std::string& error,
                                                             const std::string& message) {
  return json(status, {{"error", error}, {"message", message}});
}

// The prefix is case-sensitive. "Bearer abc" gives "abc", while "Bearer " alone gives an empty
// token, not nullopt.
std::optional<std::string> ScriptedHttpServer::bearerOf(const QByteArray& authorization) {
  if (!authorization.startsWith("Bearer ")) return std::nullopt;
  return authorization.mid(7).toStdString();
}

// Port 0 lets the system pick a free port, so servers running side by side do not collide; a
// result of 0 means failure.
void ScriptedHttpServer::listenOnLoopback(const char* name) {
  port_ = listen(QHostAddress(QHostAddress::LocalHost), 0);
  if (port_ == 0) throw std::runtime_error(std::string(name) + " could not listen");
}

// Repeated calls for one route queue up and are used in the order they were added.
void ScriptedHttpServer::script(const QString& method, const QString& path, Answer answer) {
  scripted_[routeOf(method, path)].push_back(std::move(answer));
}

std::vector<ScriptedHttpServer::Request> ScriptedHttpServer::requestsTo(const QString& method,
                                                                        const QString& path) const {
  std::vector<Request> out;
  std::copy_if(requests.begin(), requests.end(), std::back_inserter(out),
               [&](const Request& request) { return request.method == method && request.path == path; });
  return out;
}

ScriptedHttpServer::Request ScriptedHttpServer::readRequest(const QHttpServerRequest& incoming) {
  Request request;
  request.method = methodName(incoming.method());
  request.path = incoming.url().path();
  request.query = incoming.query();
  for (const auto& [name, value] : incoming.headers()) request.headers[name.toLower()] = value;
  request.body = incoming.body();
  return request;
}

bool ScriptedHttpServer::handleRequest(const QHttpServerRequest& incoming, QTcpSocket* socket) {
  const Request request = readRequest(incoming);
  // Recorded before answering, so a test can see a request whose reply is still delayed.
  requests.push_back(request);
  send(incoming, socket, answer(request));
  return true;
}

// Qt calls this when handleRequest() returns false, which an override may do.
void ScriptedHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

// Only looks; the script stays queued for answer() to take.
bool ScriptedHttpServer::hasScriptFor(const Request& request) const {
  const auto scripted = scripted_.find(routeOf(request.method, request.path));
  return scripted != scripted_.end() && !scripted->second.empty();
}

ScriptedHttpServer::Answer ScriptedHttpServer::answer(const Request& request) {
  auto found = scripted_.find(routeOf(request.method, request.path));
  // A used-up queue stays in the map, so finding the route is not enough.
  if (found != scripted_.end() && !found->second.empty()) {
    Answer scripted = std::move(found->second.front());
    found->second.pop_front();
    return scripted;
  }
  return builtIn(request);
}

void ScriptedHttpServer::send(const QHttpServerRequest& incoming, QTcpSocket* socket, const Answer& reply) {
  // The responder can only be moved, but the lambda is copied into the timer, hence the shared
  // pointer. The reply is captured by value because the caller's is gone when a delayed write
  // runs.
  auto responder = std::make_shared<QHttpServerResponder>(makeResponder(incoming, socket));
  // A late answer finds its connection closed by the client that gave up.
  auto write = [responder, reply, open = QPointer<QTcpSocket>(socket)] {
    if (!open) return;
    responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers) responder->writeHeader(name, value);
    // These low-level writes add no length themselves, and the client needs it to tell where the
    // body ends on an open connection.
    responder->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder->writeBody(reply.body);
  };
  if (reply.delay.count() > 0) {
    // With the server as context, destroying it drops any replies still waiting.
    QTimer::singleShot(reply.delay, this, write);
  } else {
    write();
  }
}

}  // namespace vellumo::testing
