/*
 * Turns a swap outcome or a turned-off lock into a text and a kind, picking the wording by outcome
 * and by whether an undo copy was kept.
 */
#include "startup/app_root_notices.h"

#include "l10n/app_localizations.h"

namespace vellumo {

RootNotice swapNotice(const SwapOutcome& outcome, const AppLocalizations& texts) {
  switch (outcome.kind) {
    case SwapOutcome::Kind::restored:
      // Without an undo copy the page count stands alone, so the full stop is added here.
      if (!outcome.undoKept) return {texts.restoredPageCount(outcome.restoredPages) + u'.', NoticeKind::success};
      return {noticeText(texts.restoredPageCount(outcome.restoredPages), texts.restoredUndoHint()),
              NoticeKind::success};
    case SwapOutcome::Kind::erased:
      return {noticeText(texts.everythingErased(), texts.eraseAllDone()), NoticeKind::success};
    case SwapOutcome::Kind::eraseFailed:
      return {noticeText(texts.couldNotErase(), texts.restoreFailedHint()), NoticeKind::error};
    // Leaves the switch for the return below, which also gives the function a value after every
    // path.
    case SwapOutcome::Kind::restoreFailed: break;
  }
  return {noticeText(texts.couldNotRestore(), texts.restoreFailedHint()), NoticeKind::error};
}

RootNotice lockTurnedOffNotice(const AppLocalizations& texts) {
  return {noticeText(texts.lockTurnedOffTitle(), texts.lockTurnedOffBody()), NoticeKind::info};
}

}  // namespace vellumo
