/*
 * Reads single fields out of a received payload and refuses those of the wrong kind. The readers
 * share present, which treats an absent key and a null alike; the required readers then throw and
 * the optional ones answer none. Whole numbers go through wholeNumber, so both int readers accept
 * the same forms.
 */
#include "store/sync/sync_payload.h"

#include <cmath>
#include <limits>

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

// The value under `key`, or nullptr when it is absent or null.
const Json* present(const Json& payload, const char* key) {
  // On a payload that is not an object, find gives end, so each key reads as absent. The returned
  // pointer points into payload and is valid only while that stays unchanged.
  const auto found = payload.find(key);
  if (found == payload.end() || found->is_null()) return nullptr;
  return &*found;
}

// Strings and booleans give none, even "12" or true; 12.5 gives none as well.
std::optional<std::int64_t> wholeNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  // Beyond +-2^63 no double has a whole int64 value.
  constexpr double kLimit = 9223372036854775808.0;
  // The range is tested before the cast, which is undefined for a double outside int64. The bounds
  // differ because int64 holds -2^63 but not 2^63.
  if (!std::isfinite(number) || std::trunc(number) != number || number >= kLimit || number < -kLimit) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}


}  // namespace

std::string SyncPayload::requiredString(const Json& payload, const char* key) {
  const Json* value = present(payload, key);
  if (!value || !value->is_string()) throw SyncPayloadException(key);
  return value->get<std::string>();
}

std::optional<std::string> SyncPayload::optionalString(const Json& payload, const char* key) {
  const Json* value = present(payload, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw SyncPayloadException(key);
  return value->get<std::string>();
}

std::int64_t SyncPayload::requiredInt(const Json& payload, const char* key) {
  const Json* value = present(payload, key);
  const std::optional<std::int64_t> number = value ? wholeNumber(*value) : std::nullopt;
  if (!number) throw SyncPayloadException(key);
  return *number;
}

std::optional<std::int64_t> SyncPayload::optionalInt(const Json& payload, const char* key) {
  // Only absence is settled here; a present value of the wrong type still throws in requiredInt.
  if (!present(payload, key)) return std::nullopt;
  return requiredInt(payload, key);
}

std::optional<double> SyncPayload::optionalDouble(const Json& payload, const char* key) {
  const Json* value = present(payload, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) throw SyncPayloadException(key);
  return value->get<double>();
}

std::optional<std::string> SyncPayload::objectText(const Json& payload, const char* key) {
  const Json* value = present(payload, key);
  if (!value) return std::nullopt;
  if (!value->is_object()) throw SyncPayloadException(key);
  return value->dump();
}

}  // namespace vellumo
