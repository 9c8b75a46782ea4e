// TyHeaderBar: the 44-point bar at the top of a panel or page.
//
//   auto* bar = new TyHeaderBar("Backlinks");
//   bar->setLeading({backButton});
//   bar->setTrailing({moreButton});
//   bar->setDragsWindow(true);   // the bar is the window's title-bar region
//
// Filled with background, a 1-point divider line along its bottom edge, 8
// of padding left and right; inside, vertically centred and 2 apart: the
// leading views, 4 more when there is one, the title (expanded, one line
// with an ellipsis in bodyStrong, a heading for assistive technology, or a
// view of the caller's), then the trailing views.
#pragma once
#include <QtCore/QPoint>
#include <QtWidgets/QWidget>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace vellumo::kits {

// One line of text in bodyStrong, elided at the end, read as a heading.
class TyHeadingLabel final : public QWidget {
 public:
  explicit TyHeadingLabel(const QString& text, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
};

class TyHeaderBar final : public QWidget {
 public:
  explicit TyHeaderBar(const QString& title = {}, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  // A view shown unchanged in the title's place (ownership taken).
  void setTitleView(QWidget* view);
  QWidget* titleView() const { return title_; }
  void setLeading(std::vector<QWidget*> views);
  void setTrailing(std::vector<QWidget*> views);
  void setDragsWindow(bool drags) { dragsWindow_ = drags; }
  bool dragsWindow() const { return dragsWindow_; }
  // The gap between the leading views and the title now.
  double leadingGap() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void rebuild();
  QHBoxLayout* row_;
  QWidget* title_;
  std::vector<QWidget*> leading_, trailing_;
  bool dragsWindow_ = false;
  // Where a drag the window manager did not take began (global), and the
  // window's position then.
  std::optional<std::pair<QPoint, QPoint>> manualDrag_;
};

}  // namespace vellumo::kits
