/*
 * Turns a session into compact JSON text and back. Writing uses an ordered object, so the keys
 * come out as they are assigned; reading looks each key up by name and accepts them in any order.
 * Reading is strict about the tokens, the expiry, the user and the provider, and lenient about the
 * three photo fields, which fall back to none or false.
 */
#include "account/session_record.h"

#include <nlohmann/json.hpp>

namespace vellumo {

namespace {

// A missing key, null, a number or the text "true" reads as false; the type test comes first
// because get<bool> throws on a non-boolean.
bool exactlyTrue(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

std::string SessionRecord::toStoredText() const {
  nlohmann::ordered_json out;
  out["access_token"] = accessToken;
  // Written in the clock's own ticks and read back as milliseconds, so the two units must stay the
  // same.
  out["access_expires_at"] = accessExpiresAt.time_since_epoch().count();
  out["refresh_token"] = refreshToken;
  out["user"] = user.toJson();
  out["provider"] = provider;
  out["photo_url"] = photoUrl ? nlohmann::ordered_json(*photoUrl) : nlohmann::ordered_json(nullptr);
  out["photo_resolved"] = photoResolved;
  out["photo_hidden"] = photoHidden;
  return out.dump();
}

SessionRecord SessionRecord::fromStoredText(const std::string& text) {
  // With exceptions turned off here, broken text comes back as a discarded value, tested next.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw StoredSessionInvalid("stored session is no JSON object");
  try {
    SessionRecord record;
    record.accessToken = json.at("access_token").get<std::string>();
    const auto& expires = json.at("access_expires_at");
    // Checked by hand, because get<std::int64_t> would quietly cut 1.5 down to 1.
    if (!expires.is_number_integer()) throw StoredSessionInvalid("access_expires_at is no integer");
    record.accessExpiresAt = Clock::TimePoint(std::chrono::milliseconds(expires.get<std::int64_t>()));
    record.refreshToken = json.at("refresh_token").get<std::string>();
    const auto& user = json.at("user");
    if (!user.is_object()) throw StoredSessionInvalid("user is no object");
    record.user = AccountUser::fromJson(user);
    record.provider = json.at("provider").get<std::string>();
    const auto photo = json.find("photo_url");
    if (photo != json.end() && photo->is_string() && !photo->get<std::string>().empty()) {
      record.photoUrl = photo->get<std::string>();
    }
    record.photoResolved = exactlyTrue(json, "photo_resolved");
    record.photoHidden = exactlyTrue(json, "photo_hidden");
    return record;
  } catch (const nlohmann::json::exception& error) {
    // The library's text names the key, never a value: no token leaks here.
    throw StoredSessionInvalid(error.what());
  }
}

}  // namespace vellumo
