#include "account/account_user.h"

namespace vellumo {

namespace {

// The label falls back to a short prefix of the id: enough to tell two
// accounts apart, short enough for a title.
constexpr std::size_t kIdLabelLength = 8;

std::optional<std::string> optionalText(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

nlohmann::ordered_json textOrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string AccountUser::label() const {
  if (email && !email->empty()) return *email;
  if (displayName && !displayName->empty()) return *displayName;
  return id.substr(0, kIdLabelLength);
}

nlohmann::ordered_json AccountUser::toJson() const {
  nlohmann::ordered_json out;
  out["id"] = id;
  out["display_name"] = textOrNull(displayName);
  out["email"] = textOrNull(email);
  return out;
}

AccountUser AccountUser::fromJson(const nlohmann::json& json) {
  AccountUser user;
  user.id = json.at("id").get<std::string>();
  user.displayName = optionalText(json, "display_name");
  user.email = optionalText(json, "email");
  return user;
}

}  // namespace vellumo
