// AccountUser: the person signed in to the account service, and
// AccountProfile, what the screens show of the signed-in account.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

struct AccountUser {
  std::string id;
  std::optional<std::string> displayName;
  std::optional<std::string> email;

  // The e-mail, else the display name, else the first 8 characters of the
  // id: how lists and titles name the account.
  std::string label() const;

  // {"id", "display_name", "email"}, the last two string or null.
  nlohmann::ordered_json toJson() const;
  // Throws nlohmann::json::type_error when "id" is no string or the other
  // two are neither a string nor null (absent counts as null).
  static AccountUser fromJson(const nlohmann::json& json);

  friend bool operator==(const AccountUser&, const AccountUser&) = default;
};

struct AccountProfile {
  AccountUser user;
  std::optional<std::string> photoUrl;
  bool photoHidden = false;

  friend bool operator==(const AccountProfile&, const AccountProfile&) = default;
};

}  // namespace vellumo
