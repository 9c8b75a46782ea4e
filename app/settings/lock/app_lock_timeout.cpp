/*
 * Maps each timeout to its length and to the name it is stored under, and reads that name back.
 * Parsing compares against lockTimeoutName itself, so writing and reading cannot drift apart.
 */
#include "settings/lock/app_lock_timeout.h"

namespace vellumo {

std::chrono::seconds lockTimeoutLength(AppLockTimeout timeout) {
  switch (timeout) {
    case AppLockTimeout::immediately: return std::chrono::seconds(0);
    case AppLockTimeout::oneMinute: return std::chrono::seconds(60);
    case AppLockTimeout::fiveMinutes: return std::chrono::seconds(300);
    case AppLockTimeout::fifteenMinutes: return std::chrono::seconds(900);
    case AppLockTimeout::thirtyMinutes: return std::chrono::seconds(1800);
  }
  // Reached only by a value outside the enum, which gets the strictest length: lock at once.
  return std::chrono::seconds(0);
}

int lockTimeoutMinutes(AppLockTimeout timeout) { return int(lockTimeoutLength(timeout).count() / 60); }

// These names are the stored form. Renaming one makes a setting saved under the old name read as
// immediately.
std::string_view lockTimeoutName(AppLockTimeout timeout) {
  switch (timeout) {
    case AppLockTimeout::immediately: return "immediately";
    case AppLockTimeout::oneMinute: return "oneMinute";
    case AppLockTimeout::fiveMinutes: return "fiveMinutes";
    case AppLockTimeout::fifteenMinutes: return "fifteenMinutes";
    case AppLockTimeout::thirtyMinutes: return "thirtyMinutes";
  }
  return "immediately";
}

AppLockTimeout parseLockTimeout(const std::optional<std::string>& text) {
  if (!text) return AppLockTimeout::immediately;
  // A new timeout must also be added to kAppLockTimeouts, or its stored name is not found here.
  for (AppLockTimeout timeout : kAppLockTimeouts) {
    if (*text == lockTimeoutName(timeout)) return timeout;
  }
  return AppLockTimeout::immediately;
}

}  // namespace vellumo
