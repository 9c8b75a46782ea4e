#include "kits/tessary/workspace/ty_title_bar_clicks.h"

#include <QtCore/QLineF>

namespace vellumo::kits {

bool TyTitleBarClicks::press(QPointF global) {
  if (pending_ && pending_->isActive() && last_ && QLineF(*last_, global).length() <= kSlop) {
    pending_.reset();
    last_.reset();
    return true;
  }
  last_ = global;
  // The timer only forgets the position; destroying it with the bar cancels it.
  pending_ = timers_.start(kWindow, [this] { last_.reset(); });
  return false;
}

}  // namespace vellumo::kits
