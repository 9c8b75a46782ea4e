/*
 * Matches a menu's closing to a press by its count, so a record left from an earlier press cannot
 * refuse a later one.
 */
#include "kits/tessary/ty_menu_dismissal.h"

namespace vellumo::kits {

void TyMenuDismissal::pointerDown(QPointF globalPos, bool primaryOnly) {
  ++pressCount_;
  pressInProgress_ = true;
  lastPrimaryOnly_ = primaryOnly;
  lastPos_ = globalPos;
}

bool TyMenuDismissal::refuses(Opener opener) {
  const auto r = record_;
  // Cleared whatever the answer, so a request from another opener uses the record up too.
  record_.reset();
  return r && r->opener == opener && r->count == pressCount_;
}

void TyMenuDismissal::menuClosed(Opener opener, std::optional<QRectF> box) {
  if (pressInProgress_ && lastPrimaryOnly_ && box && box->contains(lastPos_)) record_ = Record{opener, pressCount_};
}

TyMenuDismissal& TyMenuDismissal::instance() {
  static TyMenuDismissal memory;
  return memory;
}

}  // namespace vellumo::kits
