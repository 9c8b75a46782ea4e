// ScriptedCredentials: a session that hands out the tokens a test lists,
// the next one at each forced renewal, and records why it was ended.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "account/account_errors.h"
#include "sync/wire/sync_credentials.h"

namespace vellumo::testing {

class ScriptedCredentials final : public SyncCredentials {
 public:
  ScriptedCredentials(std::initializer_list<std::string> tokens) : tokens_(tokens) {}

  QCoro::Task<std::string> accessToken(bool force) override {
    if (!signedIn) throw NotAuthenticatedException();
    if (failure) throw std::runtime_error(*failure);
    if (force) ++renewals;
    // A copy: returning the member itself would move it out.
    std::string token = tokens_.at(std::min<std::size_t>(renewals, tokens_.size() - 1));
    co_return token;
  }
  QCoro::Task<void> endSession(std::string reason) override {
    ended.push_back(std::move(reason));
    signedIn = false;
    co_return;
  }

  std::optional<std::string> currentUserId() const override {
    if (!signedIn) return std::nullopt;
    return userId;
  }

  bool signedIn = true;
  // The signed-in user while signedIn is set.
  std::string userId = "user-1";
  // Thrown by every token request while set: a failure no rule names.
  std::optional<std::string> failure;
  int renewals = 0;
  std::vector<std::string> ended;

 private:
  std::vector<std::string> tokens_;
};

}  // namespace vellumo::testing
