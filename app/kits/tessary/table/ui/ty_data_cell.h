// TyDataCell: one data cell of a TyDataTable, a recyclable holder of the
// owner's content.
//
// It paints, from the back: the opaque fill of a frozen cell, the row's
// hover overlay, the owner's content inset 1 point on the right and at the
// bottom (where the grid lines lie) and, for the selected cell, a 2-point
// border in accent while the table has focus (outline otherwise). It
// rebuilds its content only when its own state changes. Presses reach the
// table's pointer rules even when the content handles them itself.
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

  // Shows `position`: the owner builds its content (reusing the old one
  // when it likes).
  void bind(const TyCellPosition& position, bool frozen);
  // Recomputes the state; rebuilds when it changed, repaints the border
  // when only the table's focus changed.
  void refresh();
  // Leaves the pool: hidden now, deleted once the event loop is back.
  void retire();

  const TyCellPosition& position() const { return position_; }
  bool isFrozen() const { return frozen_; }
  // The edited cell is kept while scrolled out of view.
  bool keepsAlive() const { return state_.editing; }
  QWidget* content() const { return content_; }
  const TyCellState& state() const { return state_; }
  // The accessibility press: selects (focusable rows) and activates.
  void accessibilityTap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TyCellState computeState() const;
  void build();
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
  bool bound_ = false;
  TyCellState state_;
  bool tableFocused_ = false;
  QPointer<QWidget> content_;
  QWidget* border_;
  Sighting lastSeen_;
};

}  // namespace vellumo::kits
