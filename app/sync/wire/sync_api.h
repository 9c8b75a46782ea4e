// SyncApi: the sync endpoints of the account service (push, pull and
// snapshot of a space) with the bearer token of the session.
//
// Every request runs through withToken: a "token_expired" answer gets one
// forced renewal and one retry; any other 401, or a 401 to the retry, ends
// the session and fails with SyncSessionLostException carrying the
// service's message. Other failures reach the caller unchanged.
//
// UI thread only. Borrows the client and the credentials.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/account_errors.h"
#include "store/sync/sync_change.h"
#include "sync/wire/sync_credentials.h"

namespace vellumo {

class AccountApiClient;

class SyncApi {
 public:
  // The space that holds the app's records and blobs.
  static constexpr const char* kDataSpace = "vellumo";
  static constexpr std::chrono::milliseconds kPageTimeout{60000};
  static constexpr const char* kPageLimit = "500";

  SyncApi(AccountApiClient& client, SyncCredentials& credentials) : client_(client), credentials_(credentials) {}
  SyncApi(const SyncApi&) = delete;
  SyncApi& operator=(const SyncApi&) = delete;

  template <typename T>
  QCoro::Task<T> withToken(std::function<QCoro::Task<T>(std::string)> request);

  QCoro::Task<PushReply> push(std::string space, PushRequest request);
  QCoro::Task<PullPage> pull(std::string space, std::int64_t cursor);
  // `after` is the previous page's next_after; none for the first page.
  QCoro::Task<SnapshotPage> snapshot(std::string space, std::optional<std::string> after);

  AccountApiClient& client() { return client_; }
  // The session's token, for requests that run their own token handling.
  QCoro::Task<std::string> accessToken(bool force) { return credentials_.accessToken(force); }
  // The signed-in user's id; none while signed out.
  std::optional<std::string> currentUserId() const { return credentials_.currentUserId(); }

  static std::string syncPath(const std::string& space, const char* endpoint);

 private:
  AccountApiClient& client_;
  SyncCredentials& credentials_;
};

template <typename T>
QCoro::Task<T> SyncApi::withToken(std::function<QCoro::Task<T>(std::string)> request) {
  auto asking = credentials_.accessToken(false);
  const std::string token = co_await std::move(asking);
  std::optional<SyncApiException> rejected;
  try {
    auto first = request(token);
    co_return co_await std::move(first);
  } catch (const SyncApiException& error) {
    if (error.status() != SyncApiException::kUnauthorized) throw;
    rejected = error;
  }
  std::string lostWith = rejected->message();
  if (rejected->isTokenExpired()) {
    auto renewing = credentials_.accessToken(true);
    const std::string renewed = co_await std::move(renewing);
    try {
      auto second = request(renewed);
      co_return co_await std::move(second);
    } catch (const SyncApiException& error) {
      if (error.status() != SyncApiException::kUnauthorized) throw;
      lostWith = error.message();
    }
  }
  auto ending = credentials_.endSession(lostWith);
  co_await std::move(ending);
  throw SyncSessionLostException(lostWith);
}

}  // namespace vellumo
