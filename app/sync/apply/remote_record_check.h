// RemoteRecordCheck: the checks a remote record passes before anything of
// it is believed. Records come from other devices through the server and
// are untrusted: a stamp far in the future would drag this device's clock
// along for good, a uid of the wrong shape or a huge payload has no honest
// sender, and a reference into the attachments must name an attachment row,
// never a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

struct SyncChange;

struct RemoteRecordCheck {
  // Stamps more than a day ahead of this device's clock are refused: the
  // server refuses pushes from clocks ahead of it, so only a damaged or
  // hostile record carries one.
  static constexpr std::int64_t kMaxAheadMs = 24LL * 60 * 60 * 1000;
  // The push refuses payloads over 64 KiB, so no record of ours is larger.
  static constexpr std::size_t kMaxPayloadBytes = 65536;

  // "hlc" when the stamp is not a valid stamp or lies more than kMaxAheadMs
  // after `nowMs`; none when it may be observed.
  static std::optional<std::string> stampProblem(const std::string& hlc, std::int64_t nowMs);
  // The first field that makes the record unreadable: "uid" (not 32
  // lower-case hex digits), "payload" (a live record whose payload is no
  // object or is larger than kMaxPayloadBytes), or a reference to an
  // attachment that names no attachment uid ("cover", "icon", "props.att"),
  // or a setting whose key is not the one its uid derives from ("key").
  static std::optional<std::string> recordProblem(const SyncChange& change);
  static bool isUid(const std::string& text);
  // An upper bound below the payload's compact JSON size, given up as soon
  // as it passes `limit`.
  static bool largerThan(const nlohmann::ordered_json& payload, std::size_t limit);
};

}  // namespace vellumo
