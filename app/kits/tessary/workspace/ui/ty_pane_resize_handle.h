// TyPaneResizeHandle: a thin vertical grip that reports horizontal drags —
// the side panels' edges and the split pane's dividers. It takes no focus;
// its cursor is the column-resize one and it speaks as "Resize panel".
#pragma once
#include <QtWidgets/QWidget>
#include <functional>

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
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void finish();
  std::function<void()> onStart_;
  std::function<void(double)> onUpdate_;
  std::function<void()> onEnd_;
  bool dragging_ = false;
  double lastX_ = 0;
};

}  // namespace vellumo::kits
