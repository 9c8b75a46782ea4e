/*
 * Turns a text frame into a typed message, testing the fields that all JSON frames share before it
 * looks at the kind.
 */
#include "sync/wire/feed_message.h"

#include <nlohmann/json.hpp>

namespace vellumo {

std::optional<FeedMessage> FeedMessage::parse(const QString& frame) {
  if (frame == QStringLiteral("pong")) return FeedMessage{Kind::pong, 0, 0};
  // With exceptions turned off, malformed text gives a discarded value, which the next line
  // rejects.
  const auto json = nlohmann::json::parse(frame.toStdString(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto seq = json.find("seq");
  const auto serverTime = json.find("server_time");
  const auto type = json.find("type");
  if (seq == json.end() || !seq->is_number_integer()) return std::nullopt;
  // Required for a frame to be accepted, though its value is not kept.
  if (serverTime == json.end() || !serverTime->is_number_integer()) return std::nullopt;
  if (type == json.end() || !type->is_string()) return std::nullopt;
  if (*type == "changed") return FeedMessage{Kind::changed, seq->get<std::int64_t>(), 0};
  if (*type != "hello") return std::nullopt;
  const auto schema = json.find("max_schema_version");
  // A hello without a usable schema version is still accepted.
  const std::int64_t maxSchema =
      schema != json.end() && schema->is_number_integer() ? schema->get<std::int64_t>() : 0;
  return FeedMessage{Kind::hello, seq->get<std::int64_t>(), maxSchema};
}

}  // namespace vellumo
