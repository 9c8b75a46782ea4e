// TyCommandPaletteRoute: the modal, see-through route that floats the
// command palette near the top of the window over a dimming barrier.
//
// The box is placed by TyCommandPalette::layout from the page's size; its
// content (the builder's widget, normally a TyCommandPalette) decides its
// height up to the box's maximum. The barrier fades in over 120 ms, at
// once when motion was reduced as the route opened. A click on the barrier
// closes the route; clicks inside the box never take the focus away from
// the palette's query field.
#pragma once
#include <QtWidgets/QWidget>
#include <memory>

#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

class KitAnimation;
class TyPopoverSurface;

class TyCommandPaletteRoute final : public QWidget {
 public:
  static constexpr int kTransitionMs = 120;

  // `dismissLabel` is what assistive technology reads for the barrier.
  TyCommandPaletteRoute(QWidget* content, const QString& label, const QString& dismissLabel, FwColor barrierColor,
                        bool animate);
  ~TyCommandPaletteRoute() override;

  QWidget* content() const;
  TyPopoverSurface* surface() const { return surface_; }
  bool animates() const { return animate_; }
  FwColor barrierColor() const { return barrierColor_; }
  // True from the push until the route has left its stack.
  bool isActive() const { return active_; }
  void setActive(bool active) { active_ = active; }
  // Runs the barrier fade; the host calls it once the route is pushed.
  void startTransition();
  double barrierOpacity() const { return opacity_; }
  // The area behind the box as assistive technology sees it.
  QWidget* barrier() const { return barrier_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  void dismiss();

  QWidget* barrier_;
  TyPopoverSurface* surface_;
  FwColor barrierColor_;
  bool animate_;
  bool active_ = false;
  double opacity_ = 0;
  std::unique_ptr<KitAnimation> fade_;
};

}  // namespace vellumo::kits
