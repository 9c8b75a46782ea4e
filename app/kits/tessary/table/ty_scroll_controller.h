// TyScrollController: a scroll position an owner shares with the data
// table (its horizontal axis), the way a scroll controller is shared.
//
// It has a position only while a table drives it; jumpTo moves the table,
// and listeners hear every change of the offset.
#pragma once
#include <functional>

#include "kits/tessary/table/ty_listeners.h"

namespace vellumo::kits {

class TyScrollController {
 public:
  TyScrollController() = default;
  TyScrollController(const TyScrollController&) = delete;
  TyScrollController& operator=(const TyScrollController&) = delete;

  bool hasPosition() const { return bool(jump_); }
  double offset() const { return offset_; }
  // Moves the attached view (within its range); without one, nothing.
  void jumpTo(double offset) {
    if (jump_) jump_(offset);
  }
  Subscription listen(std::function<void(double)> listener) { return listeners_.listen(std::move(listener)); }

  // For the view that drives it.
  void attachView(std::function<void(double)> jump) { jump_ = std::move(jump); }
  void detachView() { jump_ = nullptr; }
  void reportOffset(double offset);

 private:
  double offset_ = 0;
  std::function<void(double)> jump_;
  TyListeners<double> listeners_;
};

}  // namespace vellumo::kits
