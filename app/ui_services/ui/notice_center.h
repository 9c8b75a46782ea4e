// NoticeCenter: the application's notices on the desktop kit's toasts.
//
// At most three are visible (a fourth pushes the oldest out), each for 5 s
// on the injected timer source; the stack is an overlay entry of the window
// of the context that pushed, moved when a notice comes from another window.
// One per program (a lazy singleton of the container).
//
// UI thread only.
#pragma once

#include "kits/tessary/ui/ty_toaster.h"
#include "ui_services/notice.h"

namespace vellumo {

class NoticeCenter final : public NoticeSink {
 public:
  static constexpr int kMaxVisible = kits::TyToastList::kMaxVisible;

  // `timers` must outlive the centre.
  explicit NoticeCenter(TimerSource& timers) : toaster_(timers) {}

  // `context` must be a widget (or an object of a widget's tree) that is
  // alive; anything else shows nothing and answers -1.
  int push(QObject* context, const QString& text, NoticeKind kind, NoticeAction action) override;

  const std::vector<kits::TyToast>& visible() { return toaster_.list().toasts(); }
  kits::TyToaster& toaster() { return toaster_; }

 private:
  kits::TyToaster toaster_;
};

}  // namespace vellumo
