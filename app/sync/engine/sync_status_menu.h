// SyncStatusMenu: the entries of the account button's menu for the state
// the button shows: the answer to a pending account switch or the update
// notice first (each followed by a divider) when that state is shown, then
// always "Sync Now", "Account" and "Settings".
#pragma once

#include <optional>
#include <vector>

#include "sync/engine/sync_status.h"

namespace vellumo {

enum class SyncMenuEntry { resolveAccountSwitch, updateApp, divider, syncNow, account, settings };

struct SyncStatusMenu {
  // `shown`: the state of the status line, none when it shows nothing.
  static std::vector<SyncMenuEntry> entries(std::optional<SyncState> shown);
};

}  // namespace vellumo
