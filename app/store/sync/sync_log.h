// SyncLog: the account's and sync's events in the diagnostic log, as info
// entries of the area "sync" whose code is the event name followed by its
// fields, e.g. "sign_in_rejected {status: 503, message: google_not_configured}".
//
// Fields carry counts, kinds and the service's short messages, never a
// token, a refresh token or an ID token.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo {

struct SyncLog {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  static void log(std::string_view event, const Fields& fields = {});
  // "event {k: v, ...}", an empty map giving "{}".
  static std::string format(std::string_view event, const Fields& fields);
};

}  // namespace vellumo
