// ConflictLabel: the label a conflict copy starts with, "Version from " +
// this device's name + " at " + the date and time of the local edit in the
// catalogue's language (the date as yMd, a space, the time as Hm, in this
// computer's time zone).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

struct ConflictLabel {
  // The label of a local edit made at `localEditMs` (UTC milliseconds).
  static std::string of(const VellumoCoreLocalizations& texts, const std::string& deviceName,
                        std::int64_t localEditMs);
  // The label function of the block adapter, holding copies of both, so it
  // may run on the database worker.
  static std::function<std::string(std::int64_t)> function(VellumoCoreLocalizations texts, std::string deviceName);
};

}  // namespace vellumo
