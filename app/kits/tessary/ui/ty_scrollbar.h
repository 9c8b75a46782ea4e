// TyScrollbar: the kit's thin scrollbar, drawn over the edge of a scroll
// area instead of beside it.
//
//   TyScrollbar::decorate(listView);   // both axes of that area only
//
// It follows the area's own scroll bar (its range, page and value; that bar
// stays the controller and is no longer shown) and draws only the thumb: 8
// thick, radius 4, 2 from the edge, never shorter than 18, in textSecondary
// at 0.4. No track is drawn. The thumb shows when the area scrolls and fades
// out over 300 ms once 2 s have passed without scrolling (at once under
// reduced motion). Dragging the thumb scrolls; a press beside it pages.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

#include "kits/runtime/kit_animation.h"
#include "kits/tessary/ty_panel_chrome_rules.h"

class QAbstractScrollArea;
class QScrollBar;

namespace vellumo::kits {

class TyScrollbar final : public QWidget {
 public:
  // Puts a thin scrollbar on each axis of `area`.
  static void decorate(QAbstractScrollArea* area);

  TyScrollbar(QAbstractScrollArea* area, Qt::Orientation orientation);
  ~TyScrollbar() override;

  Qt::Orientation orientation() const { return orientation_; }
  QScrollBar* controller() const { return controller_; }
  // The thumb in this widget's coordinates, or none when nothing scrolls.
  std::optional<QRectF> thumbRect() const;
  // 1 while shown, 0 once faded.
  double thumbOpacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  void reveal();
  void waitThenFade();
  void setOpacity(double opacity);
  double track() const;
  double along(const QPointF& p) const;

  // The area, none once it is gone or while it is being destroyed (a
  // widget still then, no longer a scroll area).
  QAbstractScrollArea* area() const;

  QPointer<QWidget> area_;
  Qt::Orientation orientation_;
  QScrollBar* controller_;
  double opacity_ = 0;
  std::optional<double> dragOffset_;
  std::unique_ptr<PendingTimer> idle_;
  std::unique_ptr<KitAnimation> fade_;
};

}  // namespace vellumo::kits
