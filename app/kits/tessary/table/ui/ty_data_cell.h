// TyDataCell: the widget of the data cell being edited, holding the
// owner's editor.
//
// The other cells are painted by their grid layer; this one shows the
// editor inset 1 point on the right and at the bottom (where the grid lines
// lie) and, while it is selected, the selection border over it. Presses the
// editor handles itself still reach the table's pointer rules.
#pragma once
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "kits/tessary/table/ty_cell_position.h"

namespace vellumo::kits {

class TyDataTable;

class TyDataCell final : public QWidget {
 public:
  TyDataCell(TyDataTable* table, QWidget* layer, bool frozen);

  // Shows `position`: the owner builds its editor.
  void bind(const TyCellPosition& position, bool frozen);
  // Recomputes the state: shows or hides the border.
  void refresh();
  // Leaves the table: hidden now (the focus inside it returns to the
  // table), deleted once the event loop is back.
  void retire();

  const TyCellPosition& position() const { return position_; }
  bool isFrozen() const { return frozen_; }
  QWidget* content() const { return content_; }
  const TyCellState& state() const { return state_; }
  // The accessibility press: selects (focusable rows) and activates.
  void accessibilityTap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TyCellState computeState() const;
  void placeContent();
  void syncAccessibility();
  bool firstSight(const QMouseEvent& event);

  struct Sighting {
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    QPointF global;
    friend bool operator==(const Sighting&, const Sighting&) = default;
  };

  TyDataTable* table_;
  TyCellPosition position_;
  bool frozen_;
  TyCellState state_;
  bool tableFocused_ = false;
  QPointer<QWidget> content_;
  QWidget* border_;
  Sighting lastSeen_;
};

}  // namespace vellumo::kits
