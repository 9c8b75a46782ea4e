// DelayedPlaceholder: the loading placeholder of a list that shows nothing
// for its first 300 ms and then the kit's skeleton rows, 16 points below
// its top. A list that loads faster never flashes it.
//
// The timer comes from the injected timer source and ends with the widget.
#pragma once

#include <QtWidgets/QWidget>

#include <chrono>
#include <memory>

#include "platform/timer_source.h"

namespace vellumo {

class DelayedPlaceholder final : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kDelay{300};
  static constexpr int kSpaceAbove = 16;

  // `timers` must outlive the placeholder.
  DelayedPlaceholder(int rowCount, TimerSource& timers, QWidget* parent = nullptr);
  bool isShowingRows() const { return rows_ != nullptr; }
  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void reveal();

  int rowCount_;
  TimerSource& timers_;
  std::unique_ptr<PendingTimer> timer_;
  QWidget* rows_ = nullptr;
};

}  // namespace vellumo
