// PageRowIcon: the 16-point icon of a page in a list row: the page's own
// icon value ("fw:" a kit icon, "emoji:" a character), else the kit's
// collection icon for a collection and its file icon for a page.
#pragma once

#include <QWidget>

class QPainter;

#include "store/pages/page.h"

namespace vellumo {

class PageRowIcon final : public QWidget {
 public:
  static constexpr int kSize = 16;

  explicit PageRowIcon(const Page& page, QWidget* parent = nullptr);
  // `value` as stored (empty: none).
  PageRowIcon(const QString& value, bool collection, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {kSize, kSize}; }
  // The same icon painted into `square` by a painted list's row.
  static void paint(QPainter& painter, const QRectF& square, const Page& page, const QColor& iconColor);
  QString value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString value_;
  bool collection_;
};

}  // namespace vellumo
