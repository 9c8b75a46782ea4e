// keepUntilDestroyed: a subscription that lasts as long as a QObject, for
// a widget that follows a state holder without a member to hold it in.
//
// UI thread only.
#pragma once

#include <QtCore/QObject>

#include <utility>

#include "platform/subscription.h"

namespace vellumo {

// Ends `subscription` when `owner` is destroyed.
inline void keepUntilDestroyed(QObject& owner, Subscription subscription) {
  struct Keeper final : QObject {
    Keeper(QObject* parent, Subscription kept) : QObject(parent), held(std::move(kept)) {}
    Subscription held;
  };
  new Keeper(&owner, std::move(subscription));
}

}  // namespace vellumo
