// FeedMessage: one frame of the live feed, as the service sends it.
//
// "pong" answers the client's ping; JSON objects with integer "seq" and
// "server_time" are a hello (on connect, with the service's highest schema
// version) or a changed (after a push). Every other frame reads as none.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace vellumo {

struct FeedMessage {
  enum class Kind { pong, hello, changed };
  Kind kind = Kind::pong;
  std::int64_t seq = 0;
  // 0 when absent or not an integer (hello only).
  std::int64_t maxSchemaVersion = 0;

  static std::optional<FeedMessage> parse(const QString& frame);
  bool operator==(const FeedMessage&) const = default;
};

}  // namespace vellumo
