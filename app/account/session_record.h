// SessionRecord: the signed-in session on this computer, and its stored
// form, one JSON object in secure storage.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "account/account_user.h"
#include "platform/clock.h"

namespace vellumo {

struct SessionRecord {
  std::string accessToken;
  Clock::TimePoint accessExpiresAt;
  std::string refreshToken;
  AccountUser user;
  // The sign-in provider; sign-in always stores "google".
  std::string provider;
  // Never an empty text: an empty address reads as none.
  std::optional<std::string> photoUrl;
  // The photo address of this session has been settled.
  bool photoResolved = false;
  // The user chose the initial over the photo.
  bool photoHidden = false;

  AccountProfile profile() const { return {user, photoUrl, photoHidden}; }

  // The stored JSON text, keys in the stored order.
  std::string toStoredText() const;
  // Throws StoredSessionInvalid for text that is not a JSON object of the
  // stored shape.
  static SessionRecord fromStoredText(const std::string& text);

  friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

// A stored session that cannot be read back; it is deleted, never repaired.
class StoredSessionInvalid : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vellumo
