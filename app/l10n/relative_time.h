// RelativeTime: how long ago a time was, as a short text from the core
// catalogue: "just now", "5 min ago", "3 h ago", "yesterday", "4 days ago",
// and from a week on the date itself in the locale's "yMMMd" pattern.
//
// Minutes and hours are whole elapsed units; days are calendar days between
// the local dates of the two times, so a daylight-saving change never makes
// "yesterday" out of an hour ago or the other way round. A time in the
// future is "just now".
#pragma once

#include <QString>

#include <chrono>

namespace vellumo {

class VellumoCoreLocalizations;

struct RelativeTime {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  static QString format(const VellumoCoreLocalizations& texts, Time now, Time time);
};

}  // namespace vellumo
