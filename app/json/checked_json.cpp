/*
 * Measures how deep a text nests before parsing it, and logs a refusal.
 */
#include "json/checked_json.h"

#include "log/diagnostic_log.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

template <typename Json>
Json readChecked(std::string_view text, std::string_view area) {
  // Checked first, so the parser never builds too deep a value. A malformed text of allowed depth
  // is discarded without a warning.
  if (!StoredJson::nestingWithin(text)) {
    DiagnosticLog::warn(area, "json_too_deep");
    return Json(Json::value_t::discarded);
  }
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

nlohmann::ordered_json CheckedJson::read(std::string_view text, std::string_view area) {
  return readChecked<nlohmann::ordered_json>(text, area);
}

nlohmann::json CheckedJson::readUnordered(std::string_view text, std::string_view area) {
  return readChecked<nlohmann::json>(text, area);
}

}  // namespace vellumo
