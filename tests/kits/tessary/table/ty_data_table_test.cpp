// The data table as a widget, offscreen: a 20,000 x 30 table that paints
// only the cells that show and holds no widget per cell while it scrolls
// (only the edited cell has one), its rows and cells through the
// accessibility interfaces, the keys
// through real key events (Page Down, Tab, held Arrow Down), clicks and
// double clicks on manual time, editing with keep-alive, column resizing
// by dragging the grip, the menus, and screenshots of both default themes.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "../kit_test_window.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/tessary/table/ui/ty_data_cell.h"
#include "kits/tessary/table/ui/ty_data_cell_text_editor.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/table/ui/ty_header_cell.h"
#include "kits/tessary/ui/ty_scrollbar.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

// Lets posted events run, and the cell widgets that left the pool go.
void settle() {
  kit_test::settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The owner of a table: its data, its controller and what the table told it.
struct Owner {
  int rows = 20000;
  int columnCount = 30;
  int frozen = 1;
  std::vector<double> widths;
  TyDataTableController controller;
  std::vector<std::pair<TyCellPosition, TyCellActivation>> activations;
  std::vector<QRectF> activationRects;
  std::vector<std::pair<int, double>> resized;
  std::map<std::pair<int, int>, QString> edits;
  int columnMenus = 0;
  TyScrollController horizontal;
  std::vector<int> rowMenus;
  std::function<bool(int)> focusable;
  int builds = 0;
  // What the table last asked to paint, by position.
  std::map<std::pair<int, int>, QString> painted;
  std::map<std::pair<int, int>, TyCellState> paintedStates;

  Owner() : widths(std::size_t(columnCount), 120) {}

  QString textOf(const TyCellPosition& p) const {
    const auto it = edits.find({p.row, p.column});
    if (it != edits.end()) return it->second;
    return p.column == 0 ? QStringLiteral("Entry %1").arg(p.row + 1) : QStringLiteral("r%1 c%2").arg(p.row).arg(p.column);
  }

  TyDataTableParams params() {
    TyDataTableParams p;
    for (int c = 0; c < columnCount; ++c) {
      TyDataColumn col;
      col.id = QStringLiteral("col%1").arg(c);
      col.label = c == 0 ? QStringLiteral("Name") : QStringLiteral("Column %1").arg(c);
      col.icon = c == 0 ? FwIcons::propertyText : FwIcons::listNumbered;
      col.width = widths[std::size_t(c)];
      p.columns.push_back(col);
    }
    p.rowCount = rows;
    p.controller = &controller;
    p.frozenColumnCount = frozen;
    p.headerHeight = 36;
    p.rowHeight = [](int) { return 36.0; };
    p.cellEditor = [this](const TyCellBuild& b) -> QWidget* {
      ++builds;
      TyDataCellTextEditor::Params e;
      e.initialText = textOf(b.position);
      e.semanticLabel = QStringLiteral("Edit");
      e.onSubmit = [this, at = b.position](const QString& text, TyCellExit) {
        if (text == QStringLiteral("bad")) return false;
        edits[{at.row, at.column}] = text;
        return true;
      };
      return new TyDataCellTextEditor(std::move(e), b.parent);
    };
    p.cellPainter = [this](QPainter& painter, const TyCellPaint& c) {
      const QString text = textOf(c.position);
      painted[{c.position.row, c.position.column}] = text;
      paintedStates[{c.position.row, c.position.column}] = c.state;
      painter.setPen(c.theme->text.toQColor());
      painter.drawText(c.rect.adjusted(8, 0, -8, 0), Qt::AlignVCenter, text);
    };
    p.cellSemanticLabel = [this](TyCellPosition at) { return textOf(at); };
    p.onActivate = [this](TyCellPosition at, TyCellActivation kind, QRectF rect) {
      activations.emplace_back(at, kind);
      activationRects.push_back(rect);
      if (kind == TyCellActivation::doubleClick || kind == TyCellActivation::f2) controller.beginEdit(at);
    };
    p.onColumnResized = [this](int c, double w) { resized.emplace_back(c, w); };
    p.columnMenuItems = [this](int) {
      ++columnMenus;
      return std::vector<TyMenuEntry>{TyMenuItem{.label = QStringLiteral("Sort"), .onSelected = [] {}}};
    };
    p.rowMenuItems = [this](int row) {
      rowMenus.push_back(row);
      return std::vector<TyMenuEntry>{TyMenuItem{.label = QStringLiteral("Open"), .onSelected = [] {}}};
    };
    p.isRowFocusable = focusable;
    p.horizontalController = &horizontal;
    p.semanticLabel = QStringLiteral("Entries");
    return p;
  }
};

class TyDataTableTest : public kit_test::KitWindowTest {
 protected:
  // The table goes before its owner's controller.
  void TearDown() override {
    delete table;
    KitWindowTest::TearDown();
  }
  TyDataTable* open(QRect at = QRect(10, 10, 860, 500)) {
    table = place(new TyDataTable, at);
    table->setParams(owner.params());
    settle();
    return table;
  }
  QWidget* grid() const { return table->focusNode(); }
  QWidget* box() const { return table->findChild<QWidget*>(QStringLiteral("ty-data-grid")); }
  template <class T>
  int count() const {
    int n = 0;
    for (QWidget* w : table->findChildren<QWidget*>()) n += dynamic_cast<T*>(w) != nullptr;
    return n;
  }
  int cellWidgets() const { return count<TyDataCell>(); }
  // Paints the whole table now and returns how many cells were painted.
  int paintAll() {
    owner.painted.clear();
    owner.paintedStates.clear();
    table->grab();
    return int(owner.painted.size());
  }
  // What a viewport can show: every row partly visible times the frozen
  // column and the scrolling columns partly visible.
  int viewportWorth() const {
    const auto& g = table->tableGeometry();
    const QSize s = box()->size();
    const int rows = int(std::ceil((s.height() - g.headerHeight()) / 36.0)) + 1;
    const int cols = g.frozenCount() + int(std::ceil((s.width() - g.frozenWidth()) / 120.0)) + 1;
    return rows * cols;
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, k, mods, QString(), repeat);
    QApplication::sendEvent(target, &press);
    settle();
  }
  // A real click on whatever shows at `at` of the grid box.
  void click(QPoint at, QPoint releaseAt = {}) {
    QWidget* target = box()->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(box(), at));
    const QPoint up = releaseAt.isNull() ? at : releaseAt;
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(box(), up));
  }
  // The editor shown at `p` once its first frame has passed.
  TyDataCellTextEditor* editorAt(const TyCellPosition& p) {
    settle();
    timers.advance(0ms);
    settle();
    return dynamic_cast<TyDataCellTextEditor*>(table->editorAt(p));
  }
  QPoint centreOf(const TyCellPosition& p) const {
    const auto r = table->cellRect(p);
    EXPECT_TRUE(r) << textForm(p).toStdString();
    return box()->mapFromGlobal(r.value_or(QRectF()).center().toPoint());
  }
  // The cell lies wholly inside the box, under the header.
  bool fullyVisible(const TyCellPosition& p) const {
    const auto r = table->cellRect(p);
    if (!r) return false;
    const QRectF local = r->translated(-QPointF(box()->mapToGlobal(QPoint(0, 0))));
    return local.top() >= table->tableGeometry().headerHeight() && local.bottom() <= box()->height();
  }

  Owner owner;
  TyDataTable* table = nullptr;
};

}  // namespace

TEST_F(TyDataTableTest, OpensAndScrollsTwentyThousandRowsPaintingOnlyWhatShows) {
  open();
  const int limit = viewportWorth();
  EXPECT_EQ(table->liveCellCount(), 0) << "no widget per cell";
  EXPECT_EQ(cellWidgets(), 0);
  const int first = paintAll();
  EXPECT_GT(first, 0);
  EXPECT_LE(first, limit);
  // Row 0 and the header show; the frozen column stays at the left edge.
  EXPECT_TRUE(table->cellRect({0, 0}));
  EXPECT_NE(table->headerCellAt(0), nullptr);
  const QScrollBar* vbar = grid()->findChild<QScrollBar*>();
  ASSERT_NE(vbar, nullptr);
  // Step down through the middle and across, then jump to the end.
  table->setVerticalOffset(20000 * 36 / 2);
  for (int i = 0; i < 50; ++i) {
    table->setVerticalOffset(table->verticalOffset() + 24);
    table->setHorizontalOffset(i * 13);
    settle();
    ASSERT_EQ(cellWidgets(), 0) << "step " << i;
    ASSERT_LE(paintAll(), limit) << "only the cells that show are painted, step " << i;
  }
  const auto& g = table->tableGeometry();
  const TySpan rows = g.visibleRows(table->verticalOffset(), box()->height());
  EXPECT_GT(rows.first, 10000);
  // Every visible cell is painted with its own position's text, frozen
  // and scrolling ones alike.
  const TySpan columns = g.visibleScrollingColumns(table->horizontalOffset(), box()->width());
  for (int r = rows.first; r < rows.end; ++r) {
    for (const int c : {0, columns.first, columns.end - 1}) {
      const auto it = owner.painted.find({r, c});
      ASSERT_NE(it, owner.painted.end()) << r << ", " << c;
      EXPECT_EQ(it->second, owner.textOf({r, c}));
    }
  }
  EXPECT_EQ(owner.painted.count({rows.end, 0}), 0u) << "nothing below the box";
  const TyCellPosition probe{rows.first + 2, 0};
  EXPECT_EQ(table->cellRect(probe)->left(), box()->mapToGlobal(QPoint(0, 0)).x()) << "frozen column stays";
  EXPECT_EQ(table->cellAtPoint(centreOf(probe)), probe);
  table->setVerticalOffset(1e9);
  settle();
  EXPECT_TRUE(table->cellRect({19999, 0}));
  paintAll();
  EXPECT_EQ(owner.painted.count({19999, 0}), 1u);
}

TEST_F(TyDataTableTest, PageDownTabAndHeldArrowDownKeepTheSelectionInView) {
  owner.columnCount = 3;
  owner.widths = {200, 200, 200};
  open(QRect(10, 10, 700, 500));
  ASSERT_EQ(box()->height(), 500) << "no horizontal scroll bar";
  grid()->setFocus();
  owner.controller.select(TyCellPosition{0, 0});
  key(Qt::Key_PageDown);
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{12, 0}));
  // Tab runs along the row and wraps to the next one.
  key(Qt::Key_Tab);
  key(Qt::Key_Tab);
  key(Qt::Key_Tab);
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{13, 0}));
  EXPECT_EQ(QApplication::focusWidget(), grid()) << "Tab stayed in the table";
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{12, 2}));
  // Arrow Down held: 300 repeats, each one leaves the selected cell in view.
  for (int i = 0; i < 300; ++i) {
    key(Qt::Key_Down, Qt::NoModifier, true);
    ASSERT_TRUE(fullyVisible(*owner.controller.selected())) << "repeat " << i;
  }
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{312, 2}));
  EXPECT_EQ(cellWidgets(), 0);
  // Escape clears the selection; a key the table does not use goes on.
  key(Qt::Key_Escape);
  EXPECT_EQ(owner.controller.selected(), std::nullopt);
}

TEST_F(TyDataTableTest, ClicksOnManualTime) {
  open();
  const TyCellPosition cell{2, 3};
  const QPoint at = centreOf(cell);
  click(at);
  EXPECT_EQ(owner.controller.selected(), cell) << "selected on press";
  EXPECT_EQ(QApplication::focusWidget(), grid());
  timers.advance(250ms);
  click(at + QPoint(10, 0));
  // The owner starts editing on a double click; a press on the editor is its own.
  EXPECT_EQ(owner.controller.editing(), cell);
  owner.controller.endEdit(TyCellExit::cancel);
  settle();
  timers.advance(350ms);
  click(at);
  timers.advance(350ms);
  click(at);
  settle();
  ASSERT_EQ(owner.activations.size(), 4u);
  EXPECT_EQ(owner.activations[0], std::make_pair(cell, TyCellActivation::click));
  EXPECT_EQ(owner.activations[1], std::make_pair(cell, TyCellActivation::doubleClick));
  EXPECT_EQ(owner.activations[2], std::make_pair(cell, TyCellActivation::click));
  EXPECT_EQ(owner.activations[3], std::make_pair(cell, TyCellActivation::click));
  // The rectangle handed over is the cell's, in global coordinates.
  EXPECT_EQ(owner.activationRects[0], *table->cellRect(cell));
  // A press moved 19 points before release delivers nothing.
  owner.activations.clear();
  const QPoint other = centreOf({4, 3});
  click(other - QPoint(9, 0), other + QPoint(10, 0));
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{4, 3}));
  EXPECT_TRUE(owner.activations.empty());
}

TEST_F(TyDataTableTest, EditingCommitsCancelsAndSurvivesScrolling) {
  open();
  grid()->setFocus();
  owner.controller.select(TyCellPosition{3, 2});
  key(Qt::Key_F2);
  auto* editor = editorAt({3, 2});
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), editor->field());
  EXPECT_EQ(editor->field()->selectedText(), owner.textOf({3, 2})) << "starts with all text selected";
  // Keys go to the editor, not the table.
  QTest::keyClicks(editor->field(), "bad");
  key(Qt::Key_Return);
  EXPECT_EQ(owner.controller.editing(), (TyCellPosition{3, 2})) << "rejected: stays open";
  // Scrolled far away and back, the edited cell keeps its editor and text.
  QTest::keyClicks(editor->field(), "X");
  table->setVerticalOffset(5000 * 36);
  settle();
  table->setVerticalOffset(0);
  settle();
  EXPECT_EQ(table->editorAt({3, 2}), editor);
  EXPECT_EQ(cellWidgets(), 1) << "only the edited cell has a widget";
  paintAll();
  EXPECT_EQ(owner.painted.count({3, 2}), 0u) << "the editor covers its cell";
  EXPECT_EQ(owner.painted.count({3, 1}), 1u);
  EXPECT_EQ(editor->field()->text(), QStringLiteral("badX"));
  // Tab commits and moves on; the table has the focus again at once.
  editor->field()->setFocus();
  key(Qt::Key_Tab);
  EXPECT_EQ((owner.edits[{3, 2}]), QStringLiteral("badX"));
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{3, 3}));
  EXPECT_EQ(QApplication::focusWidget(), grid());
  key(Qt::Key_Down);
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{4, 3}));
  // Escape cancels without asking the owner.
  owner.controller.beginEdit({4, 3});
  auto* second = editorAt({4, 3});
  ASSERT_NE(second, nullptr);
  QTest::keyClicks(second->field(), "nope");
  key(Qt::Key_Escape);
  EXPECT_EQ(owner.controller.editing(), std::nullopt);
  EXPECT_EQ(owner.edits.count({4, 3}), 0u);
  EXPECT_EQ(QApplication::focusWidget(), grid());
  settle();
  EXPECT_EQ(table->editorAt({4, 3}), nullptr);
  EXPECT_EQ(cellWidgets(), 0);
  paintAll();
  EXPECT_EQ((owner.painted[{4, 3}]), owner.textOf({4, 3})) << "painted again once the edit ended";
  // Clicking another cell while editing commits through the focus loss.
  owner.controller.beginEdit({1, 1});
  auto* third = editorAt({1, 1});
  ASSERT_NE(third, nullptr);
  QTest::keyClicks(third->field(), "done");
  click(centreOf({6, 2}));
  settle();
  EXPECT_EQ((owner.edits[{1, 1}]), QStringLiteral("done"));
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{6, 2}));
}

TEST_F(TyDataTableTest, DraggingTheGripResizesAndReportsOnce) {
  open();
  auto* header = static_cast<TyHeaderCell*>(table->headerCellAt(1));
  ASSERT_NE(header, nullptr);
  TyResizeGrip* grip = header->grip();
  const QPoint start(grip->width() / 2, grip->height() / 2);
  // The pointer moves on the screen; the grip follows the column's edge.
  const QPoint globalStart = grip->mapToGlobal(start);
  QTest::mousePress(grip, Qt::LeftButton, {}, start);
  for (int dx = 5; dx <= 40; dx += 5) {
    const QPoint global = globalStart + QPoint(dx, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
  }
  EXPECT_EQ(table->tableGeometry().columnWidth(1), 160) << "live during the drag";
  EXPECT_TRUE(owner.resized.empty());
  QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(globalStart + QPoint(40, 0)));
  EXPECT_EQ(owner.resized, (std::vector<std::pair<int, double>>{{1, 160}}));
  EXPECT_EQ(owner.columnMenus, 0) << "a press on the grip opens no menu";
  // Cells of the resized column follow.
  EXPECT_EQ(table->cellRect({0, 1})->width(), 160);
  // The owner keeps its width: the override stays; it takes the new one: fine too.
  table->setParams(owner.params());
  EXPECT_EQ(table->tableGeometry().columnWidth(1), 160);
  owner.widths[1] = 160;
  table->setParams(owner.params());
  EXPECT_EQ(table->tableGeometry().columnWidth(1), 160);
  // A click on the header itself opens its column menu.
  QTest::mouseClick(table->headerCellAt(2), Qt::LeftButton, {}, QPoint(20, 10));
  settle();
  EXPECT_EQ(owner.columnMenus, 1);
}

TEST_F(TyDataTableTest, KeyboardActivationOfAHiddenCellRevealsItFirst) {
  open();
  grid()->setFocus();
  owner.controller.select(TyCellPosition{0, 1}, false);
  table->setVerticalOffset(4000);
  settle();
  ASSERT_FALSE(table->cellRect({0, 1}));
  key(Qt::Key_Return);
  timers.advance(0ms);
  settle();
  ASSERT_EQ(owner.activations.size(), 1u);
  EXPECT_EQ(owner.activations[0], std::make_pair(TyCellPosition{0, 1}, TyCellActivation::enter));
  EXPECT_EQ(owner.activationRects[0], *table->cellRect({0, 1}));
  // The owner's horizontal controller follows the table and moves it.
  owner.controller.select(TyCellPosition{0, 20});
  EXPECT_GT(table->horizontalOffset(), 0);
  EXPECT_EQ(owner.horizontal.offset(), table->horizontalOffset());
  owner.horizontal.jumpTo(240);
  EXPECT_EQ(table->horizontalOffset(), 240);
  EXPECT_EQ(owner.horizontal.offset(), 240);
  // Shrinking the rows clears a selection beyond them after the frame.
  owner.controller.select(TyCellPosition{500, 2}, false);
  owner.rows = 100;
  table->setParams(owner.params());
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{500, 2}));
  timers.advance(0ms);
  settle();
  EXPECT_EQ(owner.controller.selected(), std::nullopt);
}

TEST_F(TyDataTableTest, AccessibilityOfRowsCellsAndGrips) {
  open();
  // The body holds one row per visible row, each the visible cells of
  // that row, frozen ones first, named by the owner.
  QAccessibleInterface* body = QAccessible::queryAccessibleInterface(table->bodyLayer());
  ASSERT_NE(body, nullptr);
  const int visibleRows = table->tableGeometry().visibleRows(0, box()->height()).size();
  ASSERT_GE(body->childCount(), visibleRows);
  QAccessibleInterface* row = body->child(2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row, table->accessibleRow(2));
  EXPECT_EQ(row->role(), QAccessible::Row);
  EXPECT_EQ(row->text(QAccessible::Name), owner.textOf({2, 0}));
  EXPECT_EQ(row->parent(), body);
  EXPECT_EQ(body->indexOfChild(row), 2);
  ASSERT_GT(row->childCount(), 4);
  EXPECT_EQ(row->child(0), table->accessibleCell({2, 0}));
  QAccessibleInterface* cell = row->child(4);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell, table->accessibleCell({2, 4}));
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), owner.textOf({2, 4}));
  EXPECT_EQ(cell->parent(), row);
  EXPECT_EQ(cell->rect(), table->cellRect({2, 4})->toAlignedRect());
  EXPECT_FALSE(cell->state().selected);
  EXPECT_EQ(table->accessibleCell({900, 4}), nullptr) << "rows out of view have none";
  // A cell's press action selects and activates it.
  ASSERT_NE(cell->actionInterface(), nullptr);
  cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{2, 4}));
  EXPECT_TRUE(cell->state().selected);
  ASSERT_EQ(owner.activations.size(), 1u);
  EXPECT_EQ(owner.activations[0], std::make_pair(TyCellPosition{2, 4}, TyCellActivation::click));
  // The grip: "Resize column " and the label, the width as value, 16-point steps.
  auto* header = static_cast<TyHeaderCell*>(table->headerCellAt(3));
  QAccessibleInterface* grip = QAccessible::queryAccessibleInterface(header->grip());
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->text(QAccessible::Name), QStringLiteral("Resize column Column 3"));
  EXPECT_EQ(grip->text(QAccessible::Value), QStringLiteral("120"));
  ASSERT_NE(grip->valueInterface(), nullptr);
  EXPECT_EQ(grip->valueInterface()->maximumValue().toDouble(), 136);
  EXPECT_EQ(grip->valueInterface()->minimumValue().toDouble(), 104);
  grip->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  grip->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  grip->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(owner.resized, (std::vector<std::pair<int, double>>{{3, 136}, {3, 152}, {3, 136}}));
  EXPECT_EQ(grip->text(QAccessible::Value), QStringLiteral("136"));
}

TEST_F(TyDataTableTest, RowAndColumnMenusAndGroupRows) {
  owner.focusable = [](int row) { return row % 5 != 0; };
  open();
  // A right click on a group row opens its menu and selects nothing.
  const QPoint group = centreOf({5, 2});
  QWidget* target = box()->childAt(group);
  QTest::mouseClick(target, Qt::RightButton, {}, target->mapFrom(box(), group));
  settle();
  EXPECT_EQ(owner.rowMenus, std::vector<int>{5});
  EXPECT_EQ(owner.controller.selected(), std::nullopt);
  // A click there activates without selecting.
  click(group);
  EXPECT_EQ(owner.controller.selected(), std::nullopt);
  ASSERT_EQ(owner.activations.size(), 1u);
  EXPECT_EQ(owner.activations[0].first, (TyCellPosition{5, 2}));
  // Arrow Down skips the group row; Shift+F10 opens the selected row's menu,
  // Alt+Down the selected column's.
  grid()->setFocus();
  owner.controller.select(TyCellPosition{4, 2});
  key(Qt::Key_Down);
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{6, 2}));
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(owner.rowMenus, (std::vector<int>{5, 6}));
  QApplication::focusWidget()->clearFocus();
  grid()->setFocus();
  key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(owner.columnMenus, 1);
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{6, 2})) << "Alt+Down does not move";
}

TEST_F(TyDataTableTest, GoesAwayWhileACellIsEdited) {
  open();
  owner.controller.beginEdit({2, 2});
  auto* editor = editorAt({2, 2});
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), editor->field());
  QTest::keyClicks(editor->field(), "typed");
  delete table;
  table = nullptr;
  settle();
  // A disposed editor stops listening: no late commit into a table that is
  // gone; the owner's controller keeps its edited cell and loses the table.
  EXPECT_EQ(owner.edits.count({2, 2}), 0u);
  EXPECT_EQ(owner.controller.table(), nullptr);
  EXPECT_EQ(owner.controller.editing(), (TyCellPosition{2, 2}));
}

// The kit's thin bars show the position over the grid's edges, and the
// hovered row is the one under the pointer also while the wheel moves rows
// under it.
TEST_F(TyDataTableTest, ThinBarsShowAndTheHoverFollowsTheWheel) {
  open();
  std::vector<TyScrollbar*> bars;
  for (QObject* o : grid()->children())
    if (auto* b = dynamic_cast<TyScrollbar*>(o)) bars.push_back(b);
  ASSERT_EQ(bars.size(), 2u);
  for (TyScrollbar* b : bars) {
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->controller()->isVisible()) << "Qt's own bar only steers";
    EXPECT_TRUE(b->thumbRect().has_value()) << "both axes scroll";
  }
  EXPECT_EQ(box()->size(), QSize(860, 500)) << "the bars take no room from the cells";

  const QPoint at = centreOf({3, 2});
  QWidget* target = box()->childAt(at);
  ASSERT_NE(target, nullptr);
  QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFrom(box(), at)), QPointF(box()->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, {});
  QApplication::sendEvent(target, &move);
  const auto cellUnder = [&] { return table->cellAtPoint(at); };
  // As the wheel turn reaches the grid from the cell under the pointer.
  const auto turn = [&] {
    QWheelEvent wheel(QPointF(at), QPointF(box()->mapToGlobal(at)), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box(), &wheel);
    settle();
  };
  for (int i = 0; i < 3; ++i) {
    const double before = table->verticalOffset();
    turn();
    ASSERT_GT(table->verticalOffset(), before);
    const auto cell = cellUnder();
    ASSERT_TRUE(cell);
    EXPECT_GT(cell->row, 3);
    EXPECT_EQ(table->hoveredRow(), cell->row) << "the hover moved with the rows, turn " << i;
    paintAll();
    EXPECT_TRUE((owner.paintedStates[{cell->row, cell->column}].rowHovered)) << "painted hovered";
    EXPECT_FALSE((owner.paintedStates[{cell->row - 1, cell->column}].rowHovered));
  }
  // Once the pointer left, scrolling hovers nothing.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(box(), &leave);
  table->setVerticalOffset(0);
  settle();
  EXPECT_EQ(table->hoveredRow(), std::nullopt);
}

TEST_F(TyDataTableTest, FocusByKeyboardSelectsTheFirstCell) {
  open();
  KeyboardMode::set(true);
  grid()->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(owner.controller.selected(), (TyCellPosition{0, 0}));
  EXPECT_TRUE(table->isTableFocused());
  KeyboardMode::set(false);
}

// ---- screenshots ------------------------------------------------------------

namespace {

QString screensDir() {
  const QString dir = qEnvironmentVariable("VELLUMO_SCREENS_OUT", QStringLiteral("table_screens"));
  QDir().mkpath(dir);
  return dir;
}

}  // namespace

TEST(TyDataTableScreens, TwentyThousandRowsScrolledToTheMiddle) {
  for (const FwBrightness b : {FwBrightness::light, FwBrightness::dark}) {
    const FwTheme& theme = b == FwBrightness::dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
    Owner owner;
    QWidget page;
    AppTheme::provide(&page, AppTheme::data(b, theme));
    FwConfig::provide(&page, FwConfig::appRoot(FwFontFamily::notoSans));
    page.resize(960, 560);
    QCursor::setPos(2000, 2000);
    owner.widths[0] = 200;
    auto* table = new TyDataTable(&page);
    table->setGeometry(page.rect());
    auto* footer = new QLabel(QStringLiteral("20,000 entries"));
    table->setFooter(footer);
    table->setParams(owner.params());
    page.show();
    settle();
    table->setVerticalOffset(10000 * 36);
    table->setHorizontalOffset(300);
    owner.controller.select(TyCellPosition{10004, 5}, false);
    // Focused, as after a click: the selection border in the accent colour.
    QApplication::setActiveWindow(&page);
    table->focusNode()->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_TRUE(table->isTableFocused());
    const QImage shot = page.grab().toImage();
    const QString name = b == FwBrightness::dark ? QStringLiteral("table_dark.png") : QStringLiteral("table_light.png");
    ASSERT_TRUE(shot.save(screensDir() + "/" + name));
    EXPECT_EQ(shot.pixelColor(5, 40 + 36 * 2 + 10).rgb(), theme.background.toQColor().rgb()) << "frozen cell fill";
  }
}
