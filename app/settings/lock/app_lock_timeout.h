// AppLockTimeout: how long the program may stay idle or away before the lock
// engages. Stored by its name under app_lock_timeout.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

enum class AppLockTimeout { immediately, oneMinute, fiveMinutes, fifteenMinutes, thirtyMinutes };

inline constexpr std::array<AppLockTimeout, 5> kAppLockTimeouts = {
    AppLockTimeout::immediately, AppLockTimeout::oneMinute, AppLockTimeout::fiveMinutes,
    AppLockTimeout::fifteenMinutes, AppLockTimeout::thirtyMinutes};

std::chrono::seconds lockTimeoutLength(AppLockTimeout timeout);
// Whole minutes, as the settings show the timeouts longer than immediately.
int lockTimeoutMinutes(AppLockTimeout timeout);
std::string_view lockTimeoutName(AppLockTimeout timeout);
// The value whose name equals the text exactly (case-sensitive); any other
// text, and none, give immediately.
AppLockTimeout parseLockTimeout(const std::optional<std::string>& text);

}  // namespace vellumo
