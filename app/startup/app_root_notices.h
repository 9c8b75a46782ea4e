// The notices the app root shows on its own: the outcome of a workspace
// swap (restore or erase all) and a lock that had to be turned off.
#pragma once

#include <QtCore/QString>

#include "startup/ui_services/notice.h"

namespace vellumo {

class AppLocalizations;

// What a finished workspace swap leaves for the app root's next frame.
struct SwapOutcome {
  enum class Kind { restored, erased, restoreFailed, eraseFailed };
  Kind kind = Kind::restored;
  int restoredPages = 0;  // for restored
  friend bool operator==(const SwapOutcome&, const SwapOutcome&) = default;
};

struct RootNotice {
  QString text;
  NoticeKind kind = NoticeKind::info;
  friend bool operator==(const RootNotice&, const RootNotice&) = default;
};

// A failed erase names the erase, not a restore.
RootNotice swapNotice(const SwapOutcome& outcome, const AppLocalizations& texts);
RootNotice lockTurnedOffNotice(const AppLocalizations& texts);

}  // namespace vellumo
