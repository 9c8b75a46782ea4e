/*
 * Keeps the account section's state in step with the session: the profile is copied on each
 * change, and the device list is loaded anew when the user differs. loadDevices() resets the list
 * and starts fetchDevices(), which publishes its result only if no later load has begun. Listeners
 * learn of both steps through changed().
 */
#include "account/account_section_model.h"

#include <algorithm>

#include "account/account_session.h"
#include "log/diagnostic_log.h"

namespace vellumo {

AccountSectionModel::AccountSectionModel(AccountSession& session) : session_(session) {
  state_.profile = session_.profile();
  connect(&session_, &AccountSession::profileChanged, this, [this](std::optional<AccountProfile> profile) {
    // A change to a user with the same id keeps the loaded list; signing in, signing out or
    // switching users discards it.
    const bool otherUser = !profile || !state_.profile || profile->user.id != state_.profile->user.id;
    state_.profile = std::move(profile);
    if (otherUser) {
      loadDevices();
    } else {
      emit changed();
    }
  });
  if (state_.profile) loadDevices();
}

std::vector<DeviceEntry> AccountSectionModel::shown(std::vector<DeviceEntry> entries) {
  std::erase_if(entries, [](const DeviceEntry& entry) { return entry.appId != "vellumo"; });
  // With last-seen times A 10, B 30 and C 20, where A is current, the order is A, B, C. Entries
  // that tie keep their incoming order.
  std::stable_sort(entries.begin(), entries.end(), [](const DeviceEntry& a, const DeviceEntry& b) {
    if (a.current != b.current) return a.current;
    return a.lastSeenAt > b.lastSeenAt;
  });
  return entries;
}

void AccountSectionModel::loadDevices() {
  // A later load wins over an earlier one still under way.
  const int generation = ++generation_;
  state_.devices = Devices::loading;
  state_.entries.clear();
  emit changed();
  // The generation has already moved on, so a fetch begun before the session ended cannot fill the
  // list later.
  if (!session_.currentSession()) return;
  scope_.start(fetchDevices(generation), "sync");
}

QCoro::Task<void> AccountSectionModel::fetchDevices(int generation) {
  std::optional<std::vector<DeviceEntry>> entries;
  try {
    entries = co_await scope_.await([&] { return session_.devices(); });
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
  }
  if (generation != generation_) co_return;
  // A reply without entries counts as ready with an empty list; only an exception leaves the
  // optional unset and shows as failed.
  state_.devices = entries ? Devices::ready : Devices::failed;
  state_.entries = entries ? shown(std::move(*entries)) : std::vector<DeviceEntry>{};
  emit changed();
}

}  // namespace vellumo
