// SelectionSettle: when the selection toolbar is shown.
//
// The toolbar appears 150 ms after the selection last changed while it is a
// range and the editor has the focus; once shown it follows the selection.
// A collapsed selection, the editor losing the focus, or a dismissal (Escape
// over a range) withdraws it at once; a dismissed toolbar comes back only
// after the selection changes again.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/timer_source.h"

namespace vellumo {

class SelectionSettle {
 public:
  SelectionSettle(const SelectionSettle&) = delete;
  SelectionSettle& operator=(const SelectionSettle&) = delete;
  static constexpr std::chrono::milliseconds kSettle{150};

  // Borrows `timers`. `changed` runs whenever shown() changes, and on every
  // selection change while shown (the toolbar moves with it).
  SelectionSettle(TimerSource& timers, std::function<void()> changed)
      : timers_(timers), changed_(std::move(changed)) {}

  void selectionChanged(bool hasRange, bool focused);
  void dismiss();
  bool shown() const { return shown_; }

 private:
  void setShown(bool shown);

  TimerSource& timers_;
  std::function<void()> changed_;
  bool shown_ = false;
  std::unique_ptr<PendingTimer> settle_;
};

}  // namespace vellumo
