/*
 * Joins an event name and its fields into one line of text, in the order given and without
 * escaping, and passes it to DiagnosticLog as info.
 */
#include "store/sync/sync_log.h"

#include "log/diagnostic_log.h"

namespace vellumo {

std::string SyncLog::format(std::string_view event, const Fields& fields) {
  std::string text(event);
  text += " {";
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) text += ", ";
    first = false;
    text += key + ": " + value;
  }
  text += "}";
  return text;
}

void SyncLog::log(std::string_view event, const Fields& fields) { DiagnosticLog::info("sync", format(event, fields)); }

}  // namespace vellumo
