// SyncStatusText: the line that tells the user where sync stands ("Synced 3
// min ago", "No connection. We will sync when it is back.", …), as the
// account button, the settings' account section and the sync command show
// it.
#pragma once

#include <QtCore/QString>

#include "platform/clock.h"
#include "sync/engine/sync_status.h"

namespace vellumo {

class OrbiskSyncLocalizations;

struct SyncStatusText {
  static QString describe(const OrbiskSyncLocalizations& texts, const SyncStatus& status, Clock::TimePoint now);
};

}  // namespace vellumo
