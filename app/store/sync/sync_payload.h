// SyncPayload: the strict readers of received payload fields.
//
// Each takes the payload object and a key and throws SyncPayloadException
// naming the key when the field is missing or of the wrong type.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

class SyncPayloadException : public std::runtime_error {
 public:
  explicit SyncPayloadException(std::string field)
      : std::runtime_error("SyncPayloadException(" + field + ")"), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

struct SyncPayload {
  using Json = nlohmann::ordered_json;

  static std::string requiredString(const Json& payload, const char* key);
  // Absent and null read as none.
  static std::optional<std::string> optionalString(const Json& payload, const char* key);
  // An integer, or a floating-point number without fraction (12.0 reads as 12).
  static std::int64_t requiredInt(const Json& payload, const char* key);
  static std::optional<std::int64_t> optionalInt(const Json& payload, const char* key);
  // Any number, as a double.
  static std::optional<double> optionalDouble(const Json& payload, const char* key);
  // An object: none for absent or null, else the object's JSON text.
  static std::optional<std::string> objectText(const Json& payload, const char* key);
};

}  // namespace vellumo
