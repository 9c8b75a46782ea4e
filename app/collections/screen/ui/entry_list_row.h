// EntryListRow: one pooled row of the entry list, drawn in one paint: an
// entry (icon, title, previews) or a group header (chevron, label, count),
// with the drop line and the faded look of a dragged row.
#pragma once

#include <QtWidgets/QWidget>

#include <optional>

namespace vellumo {

class EntryListView;

struct EntryListRowLook {
  bool header = false;
  QString title;
  bool blankTitle = false;
  QString pageIcon;            // the page's own icon value
  std::vector<QString> previews;
  bool collapsed = false;      // headers
  int count = 0;               // headers
  bool dragged = false;        // drawn at 40 %
  std::optional<bool> dropLineTop;  // a drop line: at the top (true) or bottom
  friend bool operator==(const EntryListRowLook&, const EntryListRowLook&) = default;
};

class EntryListRow final : public QWidget {
 public:
  EntryListRow(EntryListView* list, QWidget* parent);
  void present(int index, EntryListRowLook look, QString accessibleName, QString key);
  int index() const { return index_; }
  const EntryListRowLook& look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  EntryListView* list_;
  int index_ = -1;
  EntryListRowLook look_;
  bool hovered_ = false;
};

}  // namespace vellumo
