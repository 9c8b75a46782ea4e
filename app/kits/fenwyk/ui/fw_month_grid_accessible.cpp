/*
 * Exposes the painted month grid to assistive technology as a group of day buttons, although the
 * days are not widgets. A factory gives each grid view a GridNode, which creates DayCell children
 * on demand and keeps their ids. Cells hold a position and read dates and state live from the
 * grid, so they stay in use when the month changes. A press goes through the calendar's tapDay(),
 * as a mouse tap does, and announce() tells clients what changed after the grid has been updated.
 */
#include "kits/fenwyk/ui/fw_month_grid_accessible.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <vector>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_calendar_texts.h"
#include "kits/fenwyk/ui/fw_month_calendar.h"

namespace vellumo::kits {
namespace {

// Tied to an index, not a date: after a month change the same cell speaks for another day. The
// guarded pointer turns null when the grid is destroyed, which makes the cell invalid rather than
// dangling.
class DayCell final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  DayCell(FwMonthGridView* grid, int index) : grid_(grid), index_(index) {}

  // A cell can outlive its day: when the grid goes from 42 days to 35, cells 35 to 41 are invalid
  // until a longer month returns.
  bool isValid() const override { return grid_ && index_ < grid_->monthGrid().dayCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return grid_ ? QAccessible::queryAccessibleInterface(grid_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::Button; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return FwCalendarTexts::dayLabel(day(), FwCalendarTexts::localeAt(grid_));
    if (t == QAccessible::Description && day() == grid_->calendar()->params().today)
      return FenwykTexts::of(grid_).today();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    // Rounds outwards to whole pixels: at width 300, column 1 spans 42.86 to 85.71 and is reported
    // as 42 to 86.
    const QRect local = grid_->dayRect(index_).toAlignedRect();
    return {grid_->mapToGlobal(local.topLeft()), local.size()};
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const FwMonthCalendarParams& params = grid_->calendar()->params();
    s.selectable = true;
    s.selected = day() == params.selected;
    // Without a selection callback the cell is disabled; actionNames() and doAction() test the
    // same condition, so no press is offered or carried out.
    s.disabled = !params.onDateSelected;
    s.invisible = !grid_->isVisible();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast has to come before the conversion to void*, because the action base does not share
    // its address with the first base.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    return isValid() && grid_->calendar()->params().onDateSelected ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid() && grid_->calendar()->params().onDateSelected)
      grid_->calendar()->tapDay(day());
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QDate day() const { return grid_->monthGrid().day(index_); }
  QPointer<FwMonthGridView> grid_;
  int index_;
};

class GridNode final : public QAccessibleWidget {
 public:
  explicit GridNode(FwMonthGridView* grid) : QAccessibleWidget(grid, QAccessible::Grouping), grid_(grid) {}
  // The cells have no QObject whose destruction would remove them from Qt's registry, so the node
  // deletes those it registered.
  ~GridNode() override {
    for (QAccessible::Id id : cells_)
      if (id) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return grid_ ? grid_->monthGrid().dayCount() : 0; }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // An id of 0 marks a cell not created yet: asking an empty list for child 9 makes ten slots
    // and fills only the last. The resize comes before the reference is taken, as it may move the
    // storage.
    if (std::size_t(index) >= cells_.size()) cells_.resize(std::size_t(index) + 1, 0);
    QAccessible::Id& id = cells_[std::size_t(index)];
    if (!id) id = QAccessible::registerAccessibleInterface(new DayCell(grid_, index));
    return QAccessible::accessibleInterface(id);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Looks only at cells that already exist, since an interface never created cannot be the one
    // asked about.
    for (int i = 0; i < childCount(); ++i)
      if (std::size_t(i) < cells_.size() && cells_[std::size_t(i)] &&
          QAccessible::accessibleInterface(cells_[std::size_t(i)]) == child)
        return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (!grid_) return nullptr;
    const QPointF local = grid_->mapFromGlobal(QPointF(x, y));
    // dayAt() clamps the column, so without this test a point left of the grid would hit the first
    // day of its row.
    if (!QRectF(grid_->rect()).contains(local)) return nullptr;
    const int index = grid_->dayAt(local);
    return index >= 0 ? child(index) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && grid_) return grid_->calendar()->title();
    return QAccessibleWidget::text(t);
  }

 private:
  QPointer<FwMonthGridView> grid_;
  mutable std::vector<QAccessible::Id> cells_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* grid = dynamic_cast<FwMonthGridView*>(object);
  // Null for other objects tells Qt that this factory does not handle them.
  return grid ? new GridNode(grid) : nullptr;
}

}  // namespace

void FwMonthGridAccessible::install() {
  // Each grid view calls this; the static initialiser registers the factory on the first call
  // only.
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

void FwMonthGridAccessible::announce(FwMonthGridView* grid, bool monthChanged, QDate oldSelected, QDate newSelected) {
  if (!QAccessible::isActive()) return;
  // A new month changes what all the cells stand for, so one reorder event replaces the separate
  // selection events.
  if (monthChanged) {
    QAccessibleEvent reorder(grid, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    return;
  }
  if (oldSelected == newSelected) return;
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(grid);
  const FwMonthGrid& days = grid->monthGrid();
  for (QDate day : {oldSelected, newSelected}) {
    // The index is the distance in days from the grid's first day, so a day nine later is index 9.
    // An invalid date, such as no earlier selection, becomes -1 and is skipped, as are days
    // outside the grid.
    const qint64 index = days.start.isValid() && day.isValid() ? days.start.daysTo(day) : -1;
    if (!node || index < 0 || index >= days.dayCount()) continue;
    QAccessible::State changed;
    // The flag says which state changed, not its new value, so it is true for the deselected day
    // too; clients read the value from state().
    changed.selected = true;
    QAccessibleStateChangeEvent event(node->child(int(index)), changed);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace vellumo::kits
