// TyToaster: the view of the app's notices, as short toasts stacked in the
// lower-right corner of the window, above everything.
//
//   toaster.show(screen, "Page moved to trash", TyToastKind::info, [=] { restore(); });
//
// The list, ids, the limit of three and the hover-paused 5 s lifetimes live
// in TyToastList; this class keeps the one overlay entry that shows them,
// drawn in the look of the screen that showed the first toast of the run.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "kits/tessary/ty_toast_list.h"

namespace vellumo::kits {

class OverlayHost;
class TyToastStack;

class TyToaster {
 public:
  explicit TyToaster(TimerSource& timers);
  ~TyToaster();

  int show(QWidget* context, const QString& text, TyToastKind kind = TyToastKind::info, std::function<void()> action = {});
  void dismiss(int id);

  TyToastList& list() { return list_; }
  // The overlay entry showing the stack, or null.
  QWidget* entry() const;

 private:
  void removeEntry();
  void sync(const std::vector<TyToast>& toasts);
  TyToastList list_;
  QPointer<OverlayHost> host_;
  QPointer<TyToastStack> stack_;
};

// One toast: icon, text of up to three lines, optional Undo, close button.
class TyToastView final : public QWidget {
 public:
  static constexpr int kWidth = 360;
  TyToastView(const TyToast& toast, TyToastList& list, QWidget* parent);
  int toastId() const { return id_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  int id_;
  TyToastKind kind_;
  TyToastList& list_;
};

class TyToastStack final : public QWidget {
 public:
  TyToastStack(TyToastList& list, QWidget* parent = nullptr);
  void setToasts(const std::vector<TyToast>& toasts);
  TyToastView* viewOf(int id) const;
  void place();

 private:
  TyToastList& list_;
  std::vector<QPointer<TyToastView>> views_;
};

}  // namespace vellumo::kits
