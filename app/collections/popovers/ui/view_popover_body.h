// ViewPopoverBody: the content of a view popover: a column that scrolls up
// and down, built again from the popover's state on every change. The
// keyboard focus stays on the control with the same key across a rebuild
// (on the control the popover names when that one is gone), so the
// popover can be worked from the keyboard alone. Its height is that of the
// column; the popover around it caps it.
#pragma once

#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace vellumo {

class ViewPopoverBody : public QWidget {
 public:
  static constexpr int kPadding = 16;

  explicit ViewPopoverBody(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The shown control with this key, for tests and the focus.
  QWidget* control(const QString& key) const;

 protected:
  // Builds the column again; the focus moves as described above.
  void redraw();
  virtual void build(QWidget* column, QVBoxLayout& rows) = 0;
  // Where the focus goes when the focused control is gone, and at first.
  virtual QWidget* fallbackFocus() const { return nullptr; }
  // Puts the focus on the fallback, once the popover is shown.
  void focusFallbackSoon();
  // The popover hands its focus to the body: it goes on to the fallback.
  void focusInEvent(QFocusEvent* event) override;

 private:
  QScrollArea* scroll_;
  QWidget* column_ = nullptr;
};

}  // namespace vellumo
