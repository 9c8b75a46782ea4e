// TyToastList: the notices the toaster shows, with their ids and timers.
//
// show() appends a toast with the next id and keeps only the newest three;
// dismiss() removes one. Each toast lives 5 s on the injected timer source;
// while the pointer rests on it its timer is stopped, and leaving starts a
// fresh 5 s. The list is published whole on every change. The toast view
// (ui/ty_toaster.h) is the only reader; the app's notice centre calls show.
#pragma once
#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/timer_source.h"

namespace vellumo::kits {

enum class TyToastKind { info, success, error };
QString textForm(TyToastKind kind);

struct TyToast {
  int id = 0;
  QString text;
  std::function<void()> action;  // the undo action, or empty
  TyToastKind kind = TyToastKind::info;
};

class TyToastList {
 public:
  static constexpr int kMaxVisible = 3;
  static constexpr std::chrono::milliseconds kLifetime{5000};

  explicit TyToastList(TimerSource& timers) : timers_(timers) {}
  TyToastList(const TyToastList&) = delete;
  TyToastList& operator=(const TyToastList&) = delete;

  int show(const QString& text, TyToastKind kind = TyToastKind::info, std::function<void()> action = {});
  void dismiss(int id);
  // Runs the toast's action once, then dismisses it.
  void undo(int id);
  void setHovered(int id, bool hovered);

  const std::vector<TyToast>& toasts() const { return toasts_; }
  void setOnChanged(std::function<void(const std::vector<TyToast>&)> onChanged) { onChanged_ = std::move(onChanged); }

 private:
  void startTimer(int id);
  void publish();

  TimerSource& timers_;
  std::vector<TyToast> toasts_;
  std::map<int, std::unique_ptr<PendingTimer>> timers_by_id_;
  int nextId_ = 0;
  std::function<void(const std::vector<TyToast>&)> onChanged_;
};

}  // namespace vellumo::kits
