// The notices the app root shows on its own: the outcome of a workspace
// swap (restore or erase all) and a lock that had to be turned off.
#pragma once

#include <QtCore/QString>

#include "ui_services/notice.h"
#include "startup/workspace_swap.h"

namespace vellumo {

class AppLocalizations;

struct RootNotice {
  QString text;
  NoticeKind kind = NoticeKind::info;
  friend bool operator==(const RootNotice&, const RootNotice&) = default;
};

// A failed erase names the erase, not a restore; a restore that kept no
// undo copy (the undo of a restore) does not point to one.
RootNotice swapNotice(const SwapOutcome& outcome, const AppLocalizations& texts);
RootNotice lockTurnedOffNotice(const AppLocalizations& texts);

}  // namespace vellumo
