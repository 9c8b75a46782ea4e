// One tab of the tab strip: its look, close button, keys, middle click and
// drag. Private to TyTabStrip.
#pragma once
#include <QtCore/QPointer>
#include <optional>

#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/workspace/ty_open_gesture.h"
#include "kits/tessary/workspace/ui/ty_panel_motion.h"
#include "kits/tessary/workspace/ui/ty_tab_strip.h"

namespace vellumo::kits {

// Takes its data from the strip through setItem and decides nothing about the order of tabs. Its
// parent is the scrolled row, so its x is in row coordinates, while requests go to the strip
// through strip_.
class TyTabStripTab final : public TyInteractive {
 public:
  TyTabStripTab(TyTabStrip* strip, QWidget* parent);

  void setItem(const TyTabStripItem& item, int index, int count, bool active);
  void setShowDivider(bool show) { showDivider_ = show; update(); }
  void setDragged(bool dragged);
  // Moves to `left` (in the row), sliding unless `duration` is zero.
  void slideTo(double left, std::chrono::milliseconds duration);
  const TyTabStripItem& item() const { return item_; }
  int index() const { return index_; }
  bool isActive() const { return active_; }
  TyIconButton* closeButton() const { return close_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  void syncClose();
  void syncAccessible();
  void requestClose() const;

  // Becomes null if the strip goes first, so each use tests it.
  QPointer<TyTabStrip> strip_;
  TyIconButton* close_;
  TyTabStripItem item_;
  // The place given by the last setItem; a drag does not change it until the strip gets a new
  // order.
  int index_ = 0, count_ = 0;
  bool active_ = false, dragged_ = false, hovered_ = false, showDivider_ = false;
  TyMiddleClick middle_;
  // Set from a left press to the release; dragging_ becomes true only while it is set.
  std::optional<QPointF> pressAt_;
  bool dragging_ = false;
  double lastX_ = 0;
  TyPanelMotion slide_{1};
  // The ends of the current slide; slideTo_ also lets slideTo recognise a repeated target.
  double slideFrom_ = 0, slideTo_ = 0;
};

}  // namespace vellumo::kits
