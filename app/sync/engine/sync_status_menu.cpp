/*
 * Picks the menu entries for the shown state. An empty optional equals neither special state, so
 * it gives the three fixed entries, just as error or offline does.
 */
#include "sync/engine/sync_status_menu.h"

namespace vellumo {

std::vector<SyncMenuEntry> SyncStatusMenu::entries(std::optional<SyncState> shown) {
  std::vector<SyncMenuEntry> entries;
  if (shown == SyncState::accountSwitchPending) {
    entries = {SyncMenuEntry::resolveAccountSwitch, SyncMenuEntry::divider};
  } else if (shown == SyncState::needsUpdate) {
    entries = {SyncMenuEntry::updateApp, SyncMenuEntry::divider};
  }
  entries.insert(entries.end(), {SyncMenuEntry::syncNow, SyncMenuEntry::account, SyncMenuEntry::settings});
  return entries;
}

}  // namespace vellumo
