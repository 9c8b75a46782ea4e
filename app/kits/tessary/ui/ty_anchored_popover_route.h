// TyAnchoredPopoverRoute: a modal, see-through route that shows content in the
// kit's popover surface under an anchor (flipping above when there is no
// room), unrolling from its top edge over 250 ms (at once with reduced
// motion). A click outside the panel closes it without a result; the
// content pops it with one.
//
//   TyAnchoredPopoverRoute::open(button, picker, 480, 360, "Choose a colour",
//                           [](const QVariant& r) { ... });
#pragma once
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "kits/runtime/kit_animation.h"
#include "kits/tessary/ty_popover_layout.h"

namespace vellumo::kits {

// The popover surface: background, outline text at 0.14, radius 8, and a
// soft shadow; content is clipped to it. When the content's size hint
// changes (rows that arrive after it opened), its popover places it again.
class TyPopoverSurface final : public QWidget {
 public:
  explicit TyPopoverSurface(QWidget* content, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }
  // The reveal: the visible height fraction and the content's opacity.
  void setReveal(double heightFactor, double opacity);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* content_;
  double heightFactor_ = 1, opacity_ = 1;
};

class TyAnchoredPopoverRoute final : public QWidget {
 public:
  static constexpr int kRevealMs = 250;
  // Reveal at route animation value t: height factor and opacity.
  static std::pair<double, double> reveal(double t);

  static TyAnchoredPopoverRoute* open(QWidget* opener, QWidget* content, double width, double maxHeight,
                                 const QString& label, std::function<void(const QVariant&)> done = {});
  // The same under a rectangle in global coordinates (a table cell, a row)
  // instead of the opener's own.
  static TyAnchoredPopoverRoute* openAt(QWidget* opener, QRectF globalAnchor, QWidget* content, double width,
                                   double maxHeight, const QString& label,
                                   std::function<void(const QVariant&)> done = {});
  // Pops the route with `result`.
  void finish(const QVariant& result);
  TyPopoverSurface* surface() const { return surface_; }

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  friend class TyPopoverSurface;
  TyAnchoredPopoverRoute(QWidget* content, QRectF anchor, double width, double maxHeight);
  void place();
  TyPopoverSurface* surface_;
  TyPopoverLayout layout_;
  std::unique_ptr<KitAnimation> anim_;
};

}  // namespace vellumo::kits
