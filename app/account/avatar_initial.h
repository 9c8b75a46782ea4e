// AvatarInitial: the letter on the account's tile when no photo is shown.
#pragma once

#include <QtCore/QString>

#include <optional>

#include "account/account_user.h"

namespace vellumo {

struct AvatarInitial {
  // The first grapheme cluster of the display name (else the e-mail),
  // upper-cased by `language` ("tr" and "az" upper-case i to İ).
  static QString of(const AccountProfile& profile, const std::optional<QString>& language);
};

}  // namespace vellumo
