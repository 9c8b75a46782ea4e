// TyInteractive: the pressable region under every clickable desktop control.
//
// It turns pointer, keyboard and focus input into TyInteractionStates, asks
// its painter to draw the control for them, and calls the callbacks. Without
// onPressed it is disabled (arrow cursor, taps and Enter/Space ignored) but
// still opens its context menu. Focus is reported only in keyboard mode, so
// a click hides the ring and a key press shows it again.
//
//   auto* row = new TyInteractive(parent);
//   row->setOnPressed([] { open(); });
//   row->setPainter([](QPainter& p, const QRectF& r, TyInteractionStates s) { ... });
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_interaction.h"

namespace vellumo::kits {

class TyInteractive : public QWidget {
 public:
  using Painter = std::function<void(QPainter&, const QRectF&, const TyInteractionStates&)>;

  explicit TyInteractive(QWidget* parent = nullptr);

  void setPainter(Painter painter) { painter_ = std::move(painter); update(); }
  // Absent makes the region disabled.
  void setOnPressed(std::function<void()> onPressed);
  void setOnDoubleTap(std::function<void()> onDoubleTap) { onDoubleTap_ = std::move(onDoubleTap); }
  // Called with a global position: the click's, or the region's centre for
  // Shift+F10 and the context-menu key.
  void setOnContextMenu(std::function<void(QPoint)> onContextMenu);
  void setOnHoverChanged(std::function<void(bool)> onHoverChanged) { onHoverChanged_ = std::move(onHoverChanged); }
  void setSelected(bool selected);
  void setFocusOnTap(bool focusOnTap) { focusOnTap_ = focusOnTap; }
  void setCanRequestFocus(bool can);
  void setSkipTraversal(bool skip);
  void setSemanticLabel(const QString& label);
  void setIsButton(bool isButton);
  // The action assistive technology performs for onPressed (the press
  // action unless the control names another, such as toggle) and its hint.
  void setSemanticAction(const QString& actionName, const QString& hint = {});
  // Actions of the control's own (such as "Close tab"), offered after the
  // tap and menu actions.
  void setCustomActions(std::vector<AccessibleAction> actions);
  // Lets focusable widgets inside the region take focus (off: one stop;
  // children added later lose their focus policy).
  void setDescendantsFocusable(bool focusable) { descendantsFocusable_ = focusable; }
  // Takes focus after the frame in which it is first shown.
  void setAutofocus(bool autofocus) { autofocus_ = autofocus; }
  void setMouseCursorOverride(std::optional<Qt::CursorShape> cursor);

  TyInteractionStates states() const;
  // What the interaction rules need of a mouse press.
  static TyPointerDown pointerDownOf(const QMouseEvent* event);
  // Hover overlay, pressed overlay, then the focus ring when focused.
  static void paintDefault(QPainter& painter, const QRectF& box, const TyInteractionStates& states, const QObject* context);

 protected:
  // After the state set may have changed (hover, press, focus, keyboard
  // mode, selection, enablement); controls that ease between looks start
  // moving here, not when they are next painted.
  virtual void statesChanged() {}

  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void showEvent(QShowEvent*) override;
  void childEvent(QChildEvent*) override;

 private:
  void refresh();
  void applyFocusPolicy();
  void syncAccessibleFlags();
  void applyCursor();
  void activate();
  void openContextMenuAtCentre();
  void syncAccessibleActions();

  TyInteractionTracker tracker_;
  Painter painter_;
  std::function<void()> onPressed_;
  std::function<void()> onDoubleTap_;
  std::function<void(QPoint)> onContextMenu_;
  std::function<void(bool)> onHoverChanged_;
  bool focusOnTap_ = false;
  bool canRequestFocus_ = true;
  bool skipTraversal_ = false;
  bool descendantsFocusable_ = false;
  bool autofocus_ = false;
  bool shownOnce_ = false;
  std::optional<Qt::CursorShape> cursor_;
  QString semanticAction_, semanticHint_;
  std::vector<AccessibleAction> customActions_;
};

}  // namespace vellumo::kits
