// FwWrapLayout: children placed left to right from the start edge, wrapping
// onto new lines, with fixed gaps between items and between lines.
#pragma once
#include <QtWidgets/QLayout>
#include <vector>

namespace vellumo::kits {

class FwWrapLayout final : public QLayout {
 public:
  explicit FwWrapLayout(QWidget* parent = nullptr, int spacing = 8, int lineSpacing = 8);
  ~FwWrapLayout() override;

  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  // Removes every item; their widgets are detached and deleted later.
  void clear();

 private:
  int arrange(const QRect& rect, bool apply) const;
  std::vector<QLayoutItem*> items_;
  int spacing_, lineSpacing_;
};

}  // namespace vellumo::kits
