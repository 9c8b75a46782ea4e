// TyMenuDismissal: the process-wide memory that keeps the press which closed
// a control's menu from opening it again.
//
// Every pointer-down counts up and is remembered while it is held. When a
// menu closes during a primary-button press inside the control that opened
// it, the pair (opener, press count) is recorded; the next request of that
// opener during the same press is then refused, once.
#pragma once
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <cstdint>
#include <optional>

namespace vellumo::kits {

class TyMenuDismissal {
 public:
  // Opener identity: any stable pointer (the opening widget).
  using Opener = const void*;

  void pointerDown(QPointF globalPos, bool primaryOnly);
  void pointerUp() { pressInProgress_ = false; }
  std::uint64_t pressCount() const { return pressCount_; }

  // Step 2 of showing: takes the record; true when it refuses `opener` now.
  bool refuses(Opener opener);
  // On close: records (opener, count) when a primary-only press in progress
  // lies inside `openerGlobalBox` (absent when the opener is gone).
  void menuClosed(Opener opener, std::optional<QRectF> openerGlobalBox);

  bool hasRecord() const { return record_.has_value(); }

  static TyMenuDismissal& instance();

 private:
  struct Record {
    Opener opener;
    std::uint64_t count;
  };
  std::uint64_t pressCount_ = 0;
  bool pressInProgress_ = false;
  bool lastPrimaryOnly_ = false;
  QPointF lastPos_;
  std::optional<Record> record_;
};

}  // namespace vellumo::kits
