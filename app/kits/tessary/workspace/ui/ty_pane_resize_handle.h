// TyPaneResizeHandle: a thin vertical grip that reports horizontal drags —
// the side panels' edges and the split pane's dividers. It takes no focus;
// its cursor is the column-resize one and it speaks as "Resize panel".
// Pointer input also reaches what lies beneath it (hover, wheel, and a
// click that did not drag).
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

namespace vellumo::kits {

class TyPaneResizeHandle : public QWidget {
 public:
  explicit TyPaneResizeHandle(QWidget* parent = nullptr);

  void setOnDragStart(std::function<void()> f) { onStart_ = std::move(f); }
  // The horizontal movement since the last update.
  void setOnDragUpdate(std::function<void(double)> f) { onUpdate_ = std::move(f); }
  // The drag ended or was cancelled.
  void setOnDragEnd(std::function<void()> f) { onEnd_ = std::move(f); }
  bool isDragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void finish();
  QWidget* beneath(QPointF globalPos);
  void hoverBeneath(QWidget* now, QPointF globalPos);
  // Sends a copy of `event` to what lies beneath, at `at` when given.
  void passOn(const QMouseEvent& event, std::optional<QPointF> at = std::nullopt);
  std::function<void()> onStart_;
  std::function<void(double)> onUpdate_;
  std::function<void()> onEnd_;
  bool dragging_ = false;
  bool moved_ = false;
  double lastX_ = 0;
  QPointer<QWidget> pressedBeneath_;
  QPointer<QWidget> hovered_;
};

}  // namespace vellumo::kits
