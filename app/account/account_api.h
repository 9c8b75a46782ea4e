// AccountApi: the account endpoints of the service, each one request of
// the client. A reply of the wrong shape fails with nlohmann::json's
// type_error (or out_of_range for a missing key), never as a service error.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <string>
#include <vector>

#include "account/account_user.h"
#include "platform/clock.h"

namespace vellumo {

class AccountApiClient;
struct ClientIdentity;

struct TokenPair {
  std::string accessToken;
  std::string refreshToken;
  std::chrono::seconds expiresIn{0};
};

struct SignInReply {
  TokenPair tokens;
  AccountUser user;
};

struct DeviceEntry {
  std::string id;
  std::string appId;
  std::string platform;
  std::string name;
  Clock::TimePoint lastSeenAt;
  // The device that asked.
  bool current = false;

  friend bool operator==(const DeviceEntry&, const DeviceEntry&) = default;
};

class AccountApi {
 public:
  // Borrows the client, which must outlive this object.
  explicit AccountApi(AccountApiClient& client) : client_(client) {}
  AccountApi(const AccountApi&) = delete;
  AccountApi& operator=(const AccountApi&) = delete;

  QCoro::Task<SignInReply> signInWithGoogle(const ClientIdentity& identity, std::string deviceId, std::string idToken);
  QCoro::Task<TokenPair> refresh(std::string refreshToken);
  QCoro::Task<void> logout(std::string token);
  QCoro::Task<std::vector<DeviceEntry>> devices(std::string token);
  QCoro::Task<void> revokeDevice(std::string token, std::string deviceId);
  // The deletion job's id.
  QCoro::Task<std::string> deleteAccount(std::string token, std::string confirmation);

  // The readers of the replies, exposed for the tests of their shapes.
  static TokenPair readTokenPair(const nlohmann::json& reply);
  static std::vector<DeviceEntry> readDevices(const nlohmann::json& reply);
  // ISO 8601 with a zone; throws nlohmann::json::type_error otherwise.
  static Clock::TimePoint readInstant(const nlohmann::json& text);

 private:
  AccountApiClient& client_;
};

}  // namespace vellumo
