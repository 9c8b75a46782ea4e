// The failures of account and sync requests, as every caller tells them
// apart: the service answered with an error, no answer came, the session
// was rejected and has ended, or there is no session at all.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

// The service answered with a status of 400 or above. Callers compare the
// message, never the error code: the message is what the service promises
// to keep stable.
class SyncApiException : public std::runtime_error {
 public:
  // The status with which the service rejects a token or a session.
  static constexpr int kUnauthorized = 401;

  SyncApiException(int status, std::string error, std::string message, nlohmann::json details = nlohmann::json::object(),
                   std::optional<int> retryAfterSeconds = std::nullopt);

  int status() const { return status_; }
  const std::string& error() const { return error_; }
  const std::string& message() const { return message_; }
  // Every key of the error body but "error" and "message".
  const nlohmann::json& details() const { return details_; }
  std::optional<int> retryAfterSeconds() const { return retryAfter_; }

  // 401 with the message "token_expired": one refresh and one retry mend it.
  bool isTokenExpired() const;
  // 401 with any other message: the session is no longer accepted.
  bool isUnauthorized() const;

 private:
  int status_;
  std::string error_;
  std::string message_;
  nlohmann::json details_;
  std::optional<int> retryAfter_;
};

// No usable answer came: "socket", "tls", "timeout", "client" or
// "bad_response".
class SyncNetworkException : public std::runtime_error {
 public:
  explicit SyncNetworkException(std::string kind);
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

// The service rejected the session; it has been ended on this computer.
class SyncSessionLostException : public std::runtime_error {
 public:
  explicit SyncSessionLostException(std::string reason);
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// A request that needs a session was made while signed out.
class NotAuthenticatedException : public std::runtime_error {
 public:
  NotAuthenticatedException() : std::runtime_error("Not authenticated") {}
};

}  // namespace vellumo
