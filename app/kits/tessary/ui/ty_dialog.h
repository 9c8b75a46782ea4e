// TyDialog: the body of a modal dialog route, never a blocking exec().
//
//   auto* d = new TyDialog("Delete page?", TyDialogSize::small);
//   d->setMessage("It moves to the trash.");
//   d->setActions({{"Cancel", [d] { d->finish(false); }, TyButtonKind::secondary},
//                  {"Delete", [d] { d->finish(true); }, TyButtonKind::primary, true}});
//   TyDialog::open(opener, d, [](const QVariant& result) { ... });
//
// Enter runs the default action unless the focus is in a multi-line editor
// or on another control (which then acts itself); Escape goes to the
// dismiss handler when one is set, else closes the route without a result.
// The dialog takes the focus after its first frame so both keys work at once.
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/tessary/progress_dialog_handle.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_dialog_rules.h"

class QLabel;
class QVBoxLayout;
class QHBoxLayout;
class QScrollArea;

namespace vellumo::kits {

class TyButton;
class TyFlowRow;
class TyIconButton;
class FwProgressBar;

struct TyDialogAction {
  QString label;
  std::function<void()> onPressed;  // absent: a disabled button
  TyButtonKind kind = TyButtonKind::secondary;
  bool isDefault = false;
};

class TyDialog : public QWidget {
 public:
  using Completion = std::function<void(const QVariant& result)>;

  TyDialog(const QString& title, TyDialogSize size, QWidget* parent = nullptr);
  ~TyDialog() override;

  // Pushes `dialog` as a modal route of the opener's window.
  static void open(QWidget* opener, TyDialog* dialog, Completion completion = {});

  void setTitle(const QString& title);
  void setMessage(const QString& message);
  // Shown under the message; the dialog takes ownership.
  void setContent(QWidget* content);
  void setActions(std::vector<TyDialogAction> actions);
  void setShowClose(bool show);
  // Escape (and nothing else) goes here instead of closing the route.
  void setDismissHandler(std::function<void()> handler) { dismiss_ = std::move(handler); }
  // A press on the barrier outside the surface closes the route without a
  // result (off by default).
  void setDismissible(bool dismissible) { dismissible_ = dismissible; }
  bool isDismissible() const { return dismissible_; }
  // The widget that takes the focus when the dialog is focused on open.
  void setInitialFocus(QWidget* widget) { initialFocus_ = widget; }

  // Closes the route with `result`.
  void finish(const QVariant& result);
  // Closes the route without a result (the close button, Escape).
  void closeWithoutResult();

  QWidget* surface() const { return surface_; }
  std::vector<TyButton*> actionButtons() const;
  TyIconButton* closeButton() const { return close_; }
  QRect surfaceGeometry() const;

 protected:
  // Sizes the surface again after the content changed its height.
  void relayout() { placeSurface(); }
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  bool event(QEvent*) override;

 private:
  void applyStyle();
  void placeSurface();
  TyFocusKind focusKind() const;

  TyDialogSize size_;
  QWidget* surface_;
  QLabel* title_;
  QLabel* message_;
  TyIconButton* close_;
  QScrollArea* scroll_;
  QWidget* body_;
  QVBoxLayout* bodyLayout_;
  TyFlowRow* actionsBox_;
  QPointer<QWidget> content_;
  std::vector<TyDialogAction> actions_;
  std::vector<QPointer<TyButton>> buttons_;
  std::function<void()> dismiss_;
  QPointer<QWidget> initialFocus_;
  bool focusedOnce_ = false;
  bool dismissible_ = false;
};

// Cancel and Confirm; the route completes with false or true (none when
// closed by the close button or Escape).
struct TyConfirmDialog {
  static TyDialog* open(QWidget* opener, const QString& title, const QString& message, const QString& confirmLabel,
                        const QString& cancelLabel, std::function<void(std::optional<bool>)> done);
};

// "Leave Without Saving" (true) and the default "Keep Editing" (false).
struct TyUnsavedChangesDialog {
  static TyDialog* open(QWidget* opener, std::function<void(std::optional<bool>)> done);
};

// The panel of a long operation: progress bar, percentage, detail message
// and a Cancel button that turns into a disabled "Cancelling…" at the first
// press. Escape cancels instead of closing; the operation closes the route.
class TyProgressDialog final : public TyDialog {
 public:
  TyProgressDialog(std::shared_ptr<ProgressDialogHandle> handle, const QString& title,
                   std::function<void()> onCancel, QWidget* parent = nullptr);
  // Pushes a panel for a new handle and returns the handle; handle->close()
  // removes the route.
  static std::shared_ptr<ProgressDialogHandle> show(QWidget* opener, const QString& title,
                                                    std::function<void()> onCancel = {});
  QLabel* percentLabel() const { return percent_; }
  FwProgressBar* bar() const { return bar_; }

 private:
  void rebuild();
  std::shared_ptr<ProgressDialogHandle> handle_;
  std::function<void()> onCancel_;
  QLabel* detail_;
  FwProgressBar* bar_;
  QLabel* percent_;
  std::optional<bool> shownCancelled_;
};

}  // namespace vellumo::kits
