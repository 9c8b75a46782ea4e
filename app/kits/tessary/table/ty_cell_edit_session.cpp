/*
 * Ends one cell edit through a single gate, the done flag, and passes the exit to the controller
 * when there is one. Keys and focus loss both lead into finish(), so whichever comes first wins.
 */
#include "kits/tessary/table/ty_cell_edit_session.h"

#include <QtCore/Qt>

#include "kits/tessary/table/ty_data_table_controller.h"

namespace vellumo::kits {

void TyCellEditSession::finish(const QString& text, TyCellExit exit) {
  if (done_) return;
  // A missing handler counts as a refusal.
  if (!onSubmit_ || !onSubmit_(text, exit)) return;
  // Set before endEdit(), so a focus loss during that call cannot submit again.
  done_ = true;
  if (controller_) controller_->endEdit(exit);
}

void TyCellEditSession::cancel() {
  if (done_) return;
  done_ = true;
  if (controller_) controller_->endEdit(TyCellExit::cancel);
}

bool TyCellEditSession::key(int key, bool shift, bool repeat, bool composing, const QString& text) {
  if (composing) return false;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!repeat) finish(text, TyCellExit::commit);
      return true;
    case Qt::Key_Escape:
      if (!repeat) cancel();
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!repeat) finish(text, shift || key == Qt::Key_Backtab ? TyCellExit::previous : TyCellExit::next);
      return true;
    default:
      return false;
  }
}

}  // namespace vellumo::kits
