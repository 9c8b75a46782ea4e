// TyTitleBar: a region that acts as the window's title bar. A drag on its
// empty areas moves the window through the window system, and a second
// press within 300 ms and 100 points runs the title-bar double-click action
// (maximise or restore). Controls inside keep their own input.
//
//   auto* bar = new TyTitleBar(header, nullptr, parent);  // TyWindow::current()
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <optional>

#include "kits/tessary/workspace/ty_title_bar_clicks.h"
#include "kits/tessary/workspace/ty_window.h"

namespace vellumo::kits {


class TyTitleBar : public QWidget {
 public:
  // `child` fills the bar; `window` none means TyWindow::current().
  explicit TyTitleBar(QWidget* child = nullptr, TyWindow* window = nullptr, QWidget* parent = nullptr);
  void setChild(QWidget* child);
  void setWindow(TyWindow* window) { window_ = window; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TyWindow* target() const;
  void press(QMouseEvent* event);

  QPointer<QWidget> child_;
  QPointer<TyWindow> window_;
  TyTitleBarClicks clicks_;
  std::optional<QPointF> dragFrom_;
};

}  // namespace vellumo::kits
