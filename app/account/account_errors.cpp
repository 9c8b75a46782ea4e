/*
 * Builds the exceptions for failed account requests and splits a 401 into two cases by its
 * message. Each constructor composes what() from its arguments and keeps the parts for the
 * accessors.
 */
#include "account/account_errors.h"

namespace vellumo {

// The base class is initialised before the members, so the message is still whole when what() is
// composed and is moved from only afterwards.
SyncApiException::SyncApiException(int status, std::string error, std::string message, nlohmann::json details,
                                   std::optional<int> retryAfterSeconds)
    : std::runtime_error("account service answered " + std::to_string(status) + " " + message),
      status_(status),
      error_(std::move(error)),
      message_(std::move(message)),
      details_(std::move(details)),
      retryAfter_(retryAfterSeconds) {}

bool SyncApiException::isTokenExpired() const { return status_ == kUnauthorized && message_ == "token_expired"; }

// Never true together with isTokenExpired(); for a status such as 403 both are false.
bool SyncApiException::isUnauthorized() const { return status_ == kUnauthorized && message_ != "token_expired"; }

SyncNetworkException::SyncNetworkException(std::string kind)
    : std::runtime_error("account service not reached: " + kind), kind_(std::move(kind)) {}

SyncSessionLostException::SyncSessionLostException(std::string reason)
    : std::runtime_error("account session ended: " + reason), reason_(std::move(reason)) {}

}  // namespace vellumo
