/*
 * Turns reply bodies of the account service into an exception object or a JSON object. errorOf()
 * copes with an unreadable body by using default texts, while objectOf() throws on one it cannot
 * use.
 */
#include "account/service_reply.h"

#include <optional>
#include <string>
#include <utility>

namespace vellumo::ServiceReply {

namespace {

std::optional<int> retryAfterOf(const QList<QNetworkReply::RawHeaderPair>& headers) {
  for (const auto& [name, value] : headers) {
    if (name != "retry-after") continue;
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    // The date form of Retry-After is not a number and gives none.
    if (!ok) return std::nullopt;
    return seconds;
  }
  return std::nullopt;
}

}  // namespace

SyncApiException errorOf(int status, const QByteArray& body, const QList<QNetworkReply::RawHeaderPair>& headers) {
  auto details = nlohmann::json::parse(body.toStdString(), nullptr, false);
  if (details.is_discarded() || !details.is_object()) details = nlohmann::json::object();
  const auto text = [&](const char* key, const char* fallback) {
    const auto found = details.find(key);
    return found != details.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
  };
  std::string error = text("error", "internal");
  std::string message = text("message", "bad_response");
  // Both texts are copied out before this; {"error":"quota","limit":5} leaves {"limit":5} as
  // details, with "bad_response" as the message.
  details.erase("error");
  details.erase("message");
  return SyncApiException(status, std::move(error), std::move(message), std::move(details), retryAfterOf(headers));
}

nlohmann::json objectOf(const QByteArray& body) {
  if (body.trimmed().isEmpty()) return nlohmann::json::object();
  auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
  // Valid JSON such as [] or null is refused as well.
  if (json.is_discarded() || !json.is_object()) throw SyncNetworkException("bad_response");
  return json;
}

}  // namespace vellumo::ServiceReply
