/*
 * Stores the reported offset before telling the listeners, and drops unchanged reports.
 */
#include "kits/tessary/table/ty_scroll_controller.h"

namespace vellumo::kits {

void TyScrollController::reportOffset(double offset) {
  if (offset == offset_) return;
  offset_ = offset;
  listeners_.notify(offset);
}

}  // namespace vellumo::kits
