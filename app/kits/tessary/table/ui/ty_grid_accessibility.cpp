/*
 * Presents the rows and cells in view to assistive technology as objects made on demand. A factory
 * gives the scrolling body layer an object whose children are row objects, and their children are
 * cell objects. Both kinds come from the table's TyGridAccessibility, which registers them with Qt
 * and keeps only their ids. Lookups, validity and clean-up rest on one visibility test, shows().
 * An object whose position has left the view stays registered, though invalid, until keepVisible()
 * runs.
 */
#include "kits/tessary/table/ui/ty_grid_accessibility.h"

#include <QtGui/QWindow>
#include <QtWidgets/QAccessibleWidget>

#include "kits/tessary/table/ui/ty_data_grid.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/table/ui/ty_grid_layer.h"
#include "kits/tessary/table/ui/ty_table_accessible.h"

namespace vellumo::kits {
namespace {

// Asks Qt for the layer's interface instead of building one, so rows name as parent the same
// object that the factory supplied.
QAccessibleInterface* bodyOf(TyDataTable* table) {
  return table ? QAccessible::queryAccessibleInterface(table->bodyLayer()) : nullptr;
}

// One visible cell.
class TyCellItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TyCellItemAccessible(TyDataTable* table, TyCellPosition p) : table_(table), p_(p) {}

  // Qt reaches the action interface only through this cast; without it the press action could not
  // be found.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  // Worked out anew on each query, so a cell that scrolls away turns invalid at once, even before
  // keepVisible() deletes it.
  bool isValid() const override { return table_ && table_->accessibility().shows(p_); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return table_ ? table_->accessibility().row(p_.row) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !table_ || !table_->params().cellSemanticLabel) return {};
    return table_->params().cellSemanticLabel(p_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const auto r = table_ ? table_->cellRect(p_) : std::nullopt;
    // Rounds outward to whole pixels: a cell from x 10.4 to 30.6 is reported as 10 to 31.
    return r ? r->toAlignedRect() : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    // selected() is optional, and an empty one equals no position, so nothing is reported as
    // selected then.
    s.selected = table_ && table_->params().controller && table_->params().controller->selected() == p_;
    // Focus is derived from selection: only the selected cell can have it, and only while the
    // table does. This matches the focus event sent by selectionMoved().
    s.focused = s.selected && table_->isTableFocused();
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && table_) table_->accessibilityTap(p_);
  }

 private:
  QPointer<TyDataTable> table_;
  TyCellPosition p_;
};

// One visible row: its visible cells as children.
class TyRowAccessible final : public QAccessibleInterface {
 public:
  TyRowAccessible(TyDataTable* table, int row) : table_(table), row_(row) {}

  bool isValid() const override { return table_ && table_->accessibility().shows({row_, 0}); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return bodyOf(table_); }
  // The index counts visible columns, not table columns. With column 0 frozen and columns 5 to 7
  // scrolled into view, the list is 0, 5, 6, 7, so index 1 is column 5.
  QAccessibleInterface* child(int index) const override {
    if (!table_) return nullptr;
    const auto columns = table_->accessibility().visibleColumns();
    if (index < 0 || index >= int(columns.size())) return nullptr;
    return table_->accessibility().cell({row_, columns[std::size_t(index)]});
  }
  int childCount() const override { return table_ ? int(table_->accessibility().visibleColumns().size()) : 0; }
  // Comparing pointers works because cell() returns the same registered object for a position
  // until keepVisible() drops it.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i) {
      if (this->child(i) == child) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* c = child(i);
      if (c && c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !table_) return {};
    const auto& params = table_->params();
    // The row's own label wins; without that callback the label of its first cell names the row.
    if (params.rowSemanticLabel) return params.rowSemanticLabel(row_);
    return params.cellSemanticLabel ? params.cellSemanticLabel({row_, 0}) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Joins the rectangles of the visible cells only, so columns scrolled out of view add nothing.
  // With no cells the result is an empty rectangle.
  QRect rect() const override {
    QRect r;
    for (int i = 0; i < childCount(); ++i) {
      if (QAccessibleInterface* c = child(i)) r = r.united(c->rect());
    }
    return r;
  }
  QAccessible::Role role() const override { return QAccessible::Row; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const auto* controller = table_ ? table_->params().controller : nullptr;
    const auto selected = controller ? controller->selected() : std::nullopt;
    s.selected = selected && selected->row == row_;
    return s;
  }

 private:
  QPointer<TyDataTable> table_;
  int row_;
};

// The scrolling body layer: the visible rows, then its own widgets (the
// edited cell).
class TyGridBodyAccessible final : public QAccessibleWidget {
 public:
  explicit TyGridBodyAccessible(TyGridLayer* layer, TyDataTable* table)
      : QAccessibleWidget(layer, QAccessible::Grouping), table_(table) {}

  int childCount() const override {
    return table_ ? int(table_->accessibility().visibleRows().size()) + QAccessibleWidget::childCount() : 0;
  }
  QAccessibleInterface* child(int index) const override {
    if (!table_) return nullptr;
    const auto rows = table_->accessibility().visibleRows();
    if (index >= 0 && index < int(rows.size())) return table_->accessibility().row(rows[std::size_t(index)]);
    // The layer's widgets are numbered after the rows: with 10 rows showing, index 10 is the base
    // class's child 0. childCount() and indexOfChild() must keep the same shift.
    return QAccessibleWidget::child(index - int(rows.size()));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!table_) return -1;
    const auto rows = table_->accessibility().visibleRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (table_->accessibility().row(rows[i]) == child) return int(i);
    }
    const int own = QAccessibleWidget::indexOfChild(child);
    return own < 0 ? -1 : own + int(rows.size());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* c = child(i);
      if (c && c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }

 private:
  QPointer<TyDataTable> table_;
};

}  // namespace

// The static's initialiser runs on the first call only, so further tables add no second factory.
// installFactory() returns nothing, so the comma expression supplies the value.
void installGridBodyAccessible() {
  static const bool installed = (QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
    auto* layer = dynamic_cast<TyGridLayer*>(object);
    // Null leaves the object to other factories or Qt's default. Frozen layers are declined
    // because their cells already appear in the rows of the scrolling layer.
    if (!layer || layer->isHeader() || layer->frozen()) return nullptr;
    // Climbs the parents to find the owning table; a layer outside such a table is declined too.
    for (QWidget* w = layer->parentWidget(); w; w = w->parentWidget()) {
      if (auto* table = dynamic_cast<TyDataTable*>(w)) return new TyGridBodyAccessible(layer, table);
    }
    return nullptr;
  }), true);
  (void)installed;
}

TyGridAccessibility::TyGridAccessibility(TyDataTable* table) : table_(table) { installGridBodyAccessible(); }

// With all set, shows() is not called, so this reads nothing from the table while removing every
// registered object from Qt.
TyGridAccessibility::~TyGridAccessibility() { keepVisible(true); }

std::vector<int> TyGridAccessibility::visibleRows() const {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const TySpan span = g.visibleRows(table_->verticalOffset(), table_->gridBoxSize().height());
  std::vector<int> rows;
  if (!table_->isVisible()) return rows;
  // A negative size cast to size_t would become a huge reservation, hence the clamp to 0.
  rows.reserve(std::size_t(std::max(0, span.size())));
  for (int r = span.first; r < span.end; ++r) rows.push_back(r);
  return rows;
}

// Two frozen columns and a scrolling span of 4 up to but excluding 7 give 0, 1, 4, 5, 6. Unlike
// visibleRows(), this does not ask whether the table is visible; cell() does so through shows().
std::vector<int> TyGridAccessibility::visibleColumns() const {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const TySpan span = g.visibleScrollingColumns(table_->horizontalOffset(), table_->gridBoxSize().width());
  std::vector<int> columns;
  for (int c = 0; c < g.frozenCount(); ++c) columns.push_back(c);
  for (int c = span.first; c < span.end; ++c) columns.push_back(c);
  return columns;
}

bool TyGridAccessibility::shows(const TyCellPosition& p) const {
  // A table that does not show (another view's, a hidden pane's) has no
  // rows for assistive technology.
  if (!table_->isVisible()) return false;
  const TyDataTableGeometry& g = table_->tableGeometry();
  // A position left over from a larger table fails here, before its row and column are compared
  // with the view.
  if (!g.isValidCell(p)) return false;
  const QSize box = table_->gridBoxSize();
  if (!g.visibleRows(table_->verticalOffset(), box.height()).contains(p.row)) return false;
  // Frozen columns show at every horizontal offset, so only the others are tested against the
  // scrolled span.
  return p.column < g.frozenCount() ||
         g.visibleScrollingColumns(table_->horizontalOffset(), box.width()).contains(p.column);
}

QAccessibleInterface* TyGridAccessibility::row(int row) {
  if (!shows({row, 0})) return nullptr;
  auto it = rows_.find(row);
  if (it == rows_.end()) {
    // Registration hands the object to Qt, which owns it from here on; the map keeps the id by
    // which it is found again and deleted.
    it = rows_.emplace(row, QAccessible::registerAccessibleInterface(new TyRowAccessible(table_, row))).first;
  }
  return QAccessible::accessibleInterface(it->second);
}

QAccessibleInterface* TyGridAccessibility::cell(const TyCellPosition& p) {
  if (!shows(p)) return nullptr;
  auto it = cells_.find(keyOf(p));
  if (it == cells_.end()) {
    it = cells_.emplace(keyOf(p), QAccessible::registerAccessibleInterface(new TyCellItemAccessible(table_, p))).first;
  }
  return QAccessible::accessibleInterface(it->second);
}

// Interface pointers handed out earlier for dropped positions dangle after this call, so callers
// should fetch them again through row() or cell().
void TyGridAccessibility::keepVisible(bool all) {
  if (rows_.empty() && cells_.empty()) return;
  for (auto it = cells_.begin(); it != cells_.end();) {
    // Reverses keyOf(): row 3, column 5 is stored as 3 * 1048576 + 5 = 3145733, and the shift and
    // mask give back 3 and 5. This holds for columns below 1048576.
    const TyCellPosition p{int(it->first >> 20), int(it->first & 0xFFFFF)};
    if (!all && shows(p)) {
      ++it;
      continue;
    }
    QAccessible::deleteAccessibleInterface(it->second);
    it = cells_.erase(it);
  }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (!all && shows({it->first, 0})) {
      ++it;
      continue;
    }
    QAccessible::deleteAccessibleInterface(it->second);
    it = rows_.erase(it);
  }
}

void TyGridAccessibility::selectionMoved(const TyOptionalCell& from, const TyOptionalCell& to) {
  // With no assistive technology listening, leave before cell() creates objects that nobody asked
  // for.
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  // Marks which state bit changed, not its new value. Listeners read that from state(), so the
  // controller must already hold the new selection when this is called.
  changed.selected = true;
  for (const TyOptionalCell& p : {from, to}) {
    // Either end may be empty or scrolled out of view; it then has no object and gets no event.
    QAccessibleInterface* iface = p ? cell(*p) : nullptr;
    if (!iface) continue;
    QAccessibleStateChangeEvent event(iface, changed);
    QAccessible::updateAccessibility(&event);
  }
  // Focus is announced only while the table has it; otherwise a selection changed from elsewhere
  // would draw the screen reader away from the focused widget.
  if (QAccessibleInterface* now = to ? cell(*to) : nullptr; now && table_->isTableFocused()) {
    QAccessibleEvent focus(now, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}

}  // namespace vellumo::kits
