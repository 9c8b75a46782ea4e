// PageIconButton: the page's icon at 64 px in the header, a flat button
// that opens the icon picker while the page is editable.
#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

namespace vellumo {

class PageIconButton final : public QWidget {
 public:
  static constexpr int kSize = 64;

  explicit PageIconButton(QWidget* parent = nullptr);
  void setValue(const QString& value);
  QString value() const { return value_; }
  void setIconColor(const QColor& color);
  // None (or a read-only page): pressing does nothing.
  void setOnPressed(std::function<void()> onPressed);
  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString value_;
  QColor color_;
  std::function<void()> onPressed_;
};

}  // namespace vellumo
