// The data table's rules without a widget: geometry (widths, offsets, cell
// rectangles, revealing, page size, visible ranges), column resizing and
// its overrides, keyboard navigation through the whole key table, the
// click and double-click rule on manual time, the controller and the cell
// editor's session.
#include <gtest/gtest.h>

#include <QtCore/Qt>
#include <set>

#include "kits/tessary/table/ty_cell_click_tracker.h"
#include "kits/tessary/table/ty_cell_edit_session.h"
#include "kits/tessary/table/ty_data_table_controller.h"
#include "kits/tessary/table/ty_data_table_geometry.h"
#include "kits/tessary/table/ty_table_navigation.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

TyDataColumn column(const QString& id, double width) {
  TyDataColumn c;
  c.id = id;
  c.label = id;
  c.width = width;
  return c;
}

std::vector<TyDataColumn> columns(std::initializer_list<double> widths) {
  std::vector<TyDataColumn> out;
  int i = 0;
  for (double w : widths) out.push_back(column(QStringLiteral("c%1").arg(i++), w));
  return out;
}

TyDataTableGeometry geometry(int rows, std::vector<TyDataColumn> cols, int frozen = 1,
                             TyRowOffsets::HeightOf height = [](int) { return 36.0; }) {
  TyDataTableGeometry g;
  g.setHeaderHeight(36);
  g.setColumns(std::move(cols));
  g.setFrozenColumnCount(frozen);
  g.setRows(rows, std::move(height));
  return g;
}

TyAxisScroll axis(double offset, double max, double viewport) { return {true, offset, 0, max, viewport}; }

}  // namespace

TEST(TyTableValues, TextForms) {
  EXPECT_EQ(textForm(TyCellPosition{5, 2}), QStringLiteral("TyCellPosition(5, 2)"));
  EXPECT_EQ(textForm(TyCellActivation::doubleClick), QStringLiteral("TyCellActivation.doubleClick"));
  EXPECT_EQ(textForm(TyCellActivation::f2), QStringLiteral("TyCellActivation.f2"));
  EXPECT_EQ(textForm(TyCellExit::previous), QStringLiteral("TyCellExit.previous"));
}

TEST(TyRowOffsets, PrefixSumsMatchAWalkOverRowsOfMixedHeights) {
  // Group rows of 32 every tenth row, entries of 36 or 64.
  const auto height = [](int r) { return r % 10 == 0 ? 32.0 : (r % 3 == 0 ? 64.0 : 36.0); };
  TyRowOffsets rows;
  rows.reset(1000, height);
  double walk = 0;
  for (int r = 0; r <= 1000; ++r) {
    ASSERT_EQ(rows.top(r), walk) << r;
    if (r < 1000) {
      // Every y inside the row finds that row.
      EXPECT_EQ(rows.rowAt(walk), r);
      EXPECT_EQ(rows.rowAt(walk + height(r) - 0.5), r);
      walk += height(r);
    }
  }
  EXPECT_EQ(rows.total(), walk);
  EXPECT_EQ(rows.rowAt(-10), 0);
  EXPECT_EQ(rows.rowAt(walk + 100), 999);
  // New rows forget the old sums.
  rows.reset(3, [](int) { return 10.0; });
  EXPECT_EQ(rows.top(3), 30);
  rows.reset(0, {});
  EXPECT_EQ(rows.rowAt(0), -1);
}

TEST(TyDataTableGeometry, WidthsOffsetsAndFrozenRegion) {
  // Owner widths below 80 and above 800 are laid out at the bounds.
  auto g = geometry(10, columns({50, 1000, 120, 200}), 2);
  EXPECT_EQ(g.frozenCount(), 2);
  EXPECT_EQ(g.columnWidth(0), 80);
  EXPECT_EQ(g.columnWidth(1), 800);
  EXPECT_EQ(g.frozenWidth(), 880);
  // Frozen columns from the left edge, the others from the scrolling region.
  EXPECT_EQ(g.columnOffset(1), 80);
  EXPECT_EQ(g.columnOffset(2), 0);
  EXPECT_EQ(g.columnOffset(3), 120);
  EXPECT_EQ(g.scrollingWidth(), 320);
  // The frozen count is clamped to the columns.
  g.setFrozenColumnCount(9);
  EXPECT_EQ(g.frozenCount(), 4);
  g.setFrozenColumnCount(-1);
  EXPECT_EQ(g.frozenCount(), 0);
}

TEST(TyDataTableGeometry, WithoutColumnsNothingIsValidOrRevealed) {
  auto g = geometry(10, {}, 1);
  EXPECT_EQ(g.frozenCount(), 0);
  EXPECT_FALSE(g.isValidCell({0, 0}));
  EXPECT_FALSE(g.cellRect({0, 0}, {800, 600}, 0, 0));
  EXPECT_FALSE(g.revealRow(5, axis(0, 1000, 300)));
}

TEST(TyDataTableGeometry, CellRectangleVisibility) {
  // 100 rows of 36 under a 36-point header; column 0 frozen (120), then 200s.
  const auto g = geometry(100, columns({120, 200, 200, 200}), 1);
  const QSizeF box(500, 400);
  struct Case {
    TyCellPosition cell;
    double v, h;
    std::optional<QRectF> expected;
  } cases[] = {
      {{0, 0}, 0, 0, QRectF(0, 36, 120, 36)},
      {{0, 1}, 0, 0, QRectF(120, 36, 200, 36)},
      {{2, 2}, 10, 50, QRectF(120 + 200 - 50, 36 + 72 - 10, 200, 36)},
      // Bottom exactly at the header's lower edge: hidden; one point lower: shows.
      {{0, 1}, 36, 0, std::nullopt},
      {{0, 1}, 35, 0, QRectF(120, 1, 200, 36)},
      // Wholly under the frozen column: hidden; frozen cells ignore h.
      {{0, 1}, 0, 200, std::nullopt},
      {{0, 0}, 0, 300, QRectF(0, 36, 120, 36)},
      // Below the box.
      {{20, 1}, 0, 0, std::nullopt},
      {{100, 0}, 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g.cellRect(c.cell, box, c.v, c.h), c.expected) << textForm(c.cell).toStdString() << " v " << c.v;
  }
}

// The cell under a point is the one whose rectangle holds it: the pointer
// rules and the hover use it instead of a widget per cell.
TEST(TyDataTableGeometry, CellUnderAPoint) {
  const auto g = geometry(10, columns({120, 200, 200, 200}), 1);
  struct Case {
    QPointF point;
    double v, h;
    std::optional<TyCellPosition> expected;
  } cases[] = {
      {{5, 40}, 0, 0, TyCellPosition{0, 0}},
      {{119.5, 71.5}, 0, 0, TyCellPosition{0, 0}},
      {{120, 72}, 0, 0, TyCellPosition{1, 1}},
      // Scrolled: rows and scrolling columns move, the frozen one does not.
      {{130, 40}, 36, 200, TyCellPosition{1, 2}},
      {{5, 40}, 36, 200, TyCellPosition{1, 0}},
      // The header, past the last row and past the last column hold none.
      {{130, 35}, 0, 0, std::nullopt},
      {{130, 36 + 360}, 0, 0, std::nullopt},
      {{120 + 600, 40}, 0, 0, std::nullopt},
      {{-1, 40}, 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g.cellAt(c.point, c.v, c.h), c.expected) << c.point.x() << ", " << c.point.y() << " v " << c.v;
  }
  EXPECT_EQ(geometry(0, columns({120, 200})).cellAt({5, 40}, 0, 0), std::nullopt);
}

TEST(TyDataTableGeometry, RevealScrollsTheShortestWay) {
  const auto g = geometry(100, columns({120, 200, 200, 200, 200}), 1);
  // Viewport 400 high: 364 under the header; rows of 36; offset at 360.
  const TyAxisScroll v = axis(360, 3600 - 364, 400);
  EXPECT_EQ(g.revealRow(5, v), 180);       // above: its top meets the header's edge
  EXPECT_EQ(g.revealRow(25, v), 936 - 364);  // below: its bottom meets the lower edge
  EXPECT_EQ(g.revealRow(12, v), std::nullopt);  // visible: stays
  EXPECT_EQ(g.revealRow(99, axis(0, 3236, 400)), 3236);
  // Clamped into the range.
  EXPECT_EQ(g.revealRow(99, axis(0, 100, 400)), 100);
  // No scroll position yet: nothing.
  EXPECT_EQ(g.revealRow(50, TyAxisScroll{}), std::nullopt);
  // Columns: room = 500 - 120 frozen; frozen columns never scroll.
  const TyAxisScroll h = axis(0, 420, 500);
  EXPECT_EQ(g.revealColumn(0, axis(300, 420, 500)), std::nullopt);
  EXPECT_EQ(g.revealColumn(3, h), 600 - 380);
  EXPECT_EQ(g.revealColumn(1, axis(300, 420, 500)), 0);
}

TEST(TyDataTableGeometry, PageSize) {
  const auto g = geometry(100, columns({120, 200}), 1);
  // 500-point viewport, 36-point header and rows: 12 rows.
  EXPECT_EQ(g.pageSize(500, 3), 12);
  EXPECT_EQ(g.pageSize(500, std::nullopt), 12);
  // Shorter than the header, or no scroll position (0): one row.
  EXPECT_EQ(g.pageSize(20, 3), 1);
  EXPECT_EQ(g.pageSize(0, std::nullopt), 1);
  // The height of the selected row decides.
  const auto mixed = geometry(100, columns({120}), 1, [](int r) { return r == 7 ? 64.0 : 36.0; });
  EXPECT_EQ(mixed.pageSize(500, 7), 7);
}

TEST(TyDataTableGeometry, VisibleRangesCoverExactlyWhatShows) {
  const auto g = geometry(20000, columns({120, 200, 200, 200, 200, 200}), 1);
  // 436 high: 400 under the header, offset 18: rows 0 (half) .. 11 (partly).
  EXPECT_EQ(g.visibleRows(18, 436), (TySpan{0, 12}));
  EXPECT_EQ(g.visibleRows(36, 436), (TySpan{1, 13}));
  EXPECT_EQ(g.visibleRows(0, 20), (TySpan{}));
  // 500 wide: 380 of scrolling room; h 150: columns 1 (partly) .. 3 (partly).
  EXPECT_EQ(g.visibleScrollingColumns(150, 500), (TySpan{1, 4}));
  EXPECT_EQ(g.visibleScrollingColumns(200, 500), (TySpan{2, 4}));
  EXPECT_EQ(g.maxVerticalOffset(436), 20000 * 36.0 - 400);
  EXPECT_EQ(g.maxHorizontalOffset(500), 1000 - 380);
}

TEST(TyColumnResizing, DragsAndStepsReportWholeWidthsInBounds) {
  struct Case {
    const char* name;
    double start;
    std::vector<double> moves;
    double shownDuring, reported;
  } cases[] = {
      {"10.4 points right", 120, {4.0, 6.4}, 130.4, 130},
      {"100 points left", 120, {-60, -40}, 80, 80},
      {"1000 points right", 120, {1000}, 800, 800},
      {"back and forth", 200, {-300, 250}, 150, 150},
  };
  for (const auto& c : cases) {
    auto g = geometry(5, {column("a", c.start), column("b", 200)}, 0);
    g.beginResize(0);
    for (double dx : c.moves) EXPECT_TRUE(g.updateResize(0, dx));
    EXPECT_DOUBLE_EQ(g.columnWidth(0), c.shownDuring) << c.name;
    EXPECT_EQ(g.columnOffset(1), c.shownDuring) << c.name;
    // A drag on another column meanwhile is ignored.
    EXPECT_FALSE(g.updateResize(1, 50));
    EXPECT_EQ(g.endResize(1), std::nullopt);
    EXPECT_EQ(g.endResize(0), c.reported) << c.name;
    EXPECT_EQ(g.columnWidth(0), c.reported) << c.name;
    EXPECT_EQ(g.endResize(0), std::nullopt) << "reported once";
  }
  auto g = geometry(5, {column("a", 790), column("b", 85)}, 0);
  EXPECT_EQ(g.adjustWidth(0, +16), 800);
  EXPECT_EQ(g.adjustWidth(1, -16), 80);
  EXPECT_EQ(g.adjustWidth(7, 16), std::nullopt);
  // The announced values follow the same bounds.
  EXPECT_EQ(TyColumnWidths::increased(790), 800);
  EXPECT_EQ(TyColumnWidths::decreased(85), 80);
  EXPECT_EQ(TyColumnWidths::increased(120.4), 136);
}

TEST(TyColumnResizing, OverrideLastsUntilTheOwnerWidthChanges) {
  auto g = geometry(5, {column("a", 200), column("b", 200)}, 0);
  g.beginResize(0);
  g.updateResize(0, 40);
  g.endResize(0);
  ASSERT_EQ(g.columnWidth(0), 240);
  // The owner still says 200: the override stays.
  g.setColumns({column("a", 200), column("b", 200)});
  EXPECT_EQ(g.columnWidth(0), 240);
  // The owner now says 240 (or anything else): its width wins.
  g.setColumns({column("a", 260), column("b", 200)});
  EXPECT_EQ(g.columnWidth(0), 260);
  g.setColumns({column("a", 200), column("b", 200)});
  EXPECT_EQ(g.columnWidth(0), 200);
  // A column that disappeared loses its override.
  g.adjustWidth(1, 16);
  g.setColumns({column("a", 200)});
  g.setColumns({column("a", 200), column("b", 200)});
  EXPECT_EQ(g.columnWidth(1), 200);
  // A rebuild during the drag keeps the drag's width, and the width it
  // ends with lasts only while the owner keeps its new width.
  g.beginResize(0);
  g.updateResize(0, 20);
  g.setColumns({column("a", 210), column("b", 200)});
  EXPECT_EQ(g.columnWidth(0), 220);
  EXPECT_EQ(g.endResize(0), 220);
  g.setColumns({column("a", 210), column("b", 200)});
  EXPECT_EQ(g.columnWidth(0), 220);
  g.setColumns({column("a", 300), column("b", 200)});
  EXPECT_EQ(g.columnWidth(0), 300);
}

// ---- navigation -------------------------------------------------------------

namespace {

// Records what the key table asks of the table.
struct KeyRecorder : TyTableKeyTarget {
  TyTableShape tableShape;
  TyOptionalCell current;
  int page = 12;
  std::vector<std::pair<TyCellPosition, TyCellActivation>> activations;
  int columnMenus = 0, rowMenus = 0;

  TyTableShape shape() const override { return tableShape; }
  TyOptionalCell selected() const override { return current; }
  void select(TyOptionalCell p) override { current = p; }
  int pageSize() const override { return page; }
  void activate(const TyCellPosition& p, TyCellActivation k) override { activations.emplace_back(p, k); }
  void showSelectedColumnMenu() override { ++columnMenus; }
  void showSelectedRowMenu() override { ++rowMenus; }
};

// 40 rows, 5 columns; rows 0, 10, 20 and 30 are group headers.
TyTableShape groupedShape() {
  return {40, 5, [](int r) { return r % 10 != 0; }};
}

TyTableKey key(int k, std::initializer_list<const char*> mods = {}, bool repeat = false) {
  TyTableKey out;
  out.key = k;
  out.repeat = repeat;
  for (std::string m : mods) {
    if (m == "primary") out.primary = true;
    if (m == "other") out.other = true;
    if (m == "alt") out.alt = true;
    if (m == "shift") out.shift = true;
  }
  return out;
}

}  // namespace

TEST(TyTableNavigation, WalksSkipGroupRowsAndNeverWrapMoves) {
  const TyTableShape s = groupedShape();
  EXPECT_EQ(nextFocusableRow(s, 0, +1), 1);
  EXPECT_EQ(nextFocusableRow(s, 30, -1), 29);
  EXPECT_EQ(nextFocusableRow(s, 39, -1), 39);
  EXPECT_EQ(nextFocusableRow(s, 40, -1), std::nullopt);
  EXPECT_EQ(nextFocusableRow({3, 2, [](int) { return false; }}, 0, +1), std::nullopt);
  EXPECT_EQ(firstCell(s), (TyCellPosition{1, 0}));
  EXPECT_EQ(firstCell({3, 0, {}}), std::nullopt);
  struct Case {
    TyOptionalCell from;
    int dr, dc;
    TyOptionalCell to;
  } cases[] = {
      {std::nullopt, 1, 0, TyCellPosition{1, 0}},
      {TyCellPosition{9, 2}, 1, 0, TyCellPosition{11, 2}},    // over a group row
      {TyCellPosition{11, 2}, -1, 0, TyCellPosition{9, 2}},
      {TyCellPosition{39, 2}, 1, 0, TyCellPosition{39, 2}},   // last row stays
      {TyCellPosition{1, 2}, -1, 0, TyCellPosition{1, 2}},    // row 0 is a group: stays
      {TyCellPosition{5, 4}, 0, 1, TyCellPosition{5, 4}},     // last column: no wrap
      {TyCellPosition{5, 0}, 0, -1, TyCellPosition{5, 0}},
      {TyCellPosition{5, 1}, 12, 0, TyCellPosition{17, 1}},
      {TyCellPosition{25, 1}, 100, 0, TyCellPosition{39, 1}},
      {TyCellPosition{15, 1}, -5, 0, TyCellPosition{9, 1}},   // lands on group 10, goes on past it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(moveTarget(s, c.from, c.dr, c.dc), c.to)
        << (c.from ? textForm(*c.from).toStdString() : "none") << " by " << c.dr << "," << c.dc;
  }
  EXPECT_EQ(nextCell(s, {5, 4}, true), (TyCellPosition{6, 0}));
  EXPECT_EQ(nextCell(s, {9, 4}, true), (TyCellPosition{11, 0}));
  EXPECT_EQ(nextCell(s, {39, 4}, true), std::nullopt);
  EXPECT_EQ(nextCell(s, {11, 0}, false), (TyCellPosition{9, 4}));
  EXPECT_EQ(nextCell(s, {1, 0}, false), std::nullopt);
}

TEST(TyTableKeys, TheKeyTable) {
  struct Case {
    const char* name;
    TyOptionalCell from;
    TyTableKey key;
    bool handled;
    TyOptionalCell to;
  } cases[] = {
      {"down", TyCellPosition{5, 2}, key(Qt::Key_Down), true, TyCellPosition{6, 2}},
      {"up over a group", TyCellPosition{11, 2}, key(Qt::Key_Up), true, TyCellPosition{9, 2}},
      {"down on the last row", TyCellPosition{39, 2}, key(Qt::Key_Down), true, TyCellPosition{39, 2}},
      {"primary up", TyCellPosition{25, 3}, key(Qt::Key_Up, {"primary"}), true, TyCellPosition{1, 3}},
      {"primary down", TyCellPosition{5, 3}, key(Qt::Key_Down, {"primary"}), true, TyCellPosition{39, 3}},
      {"primary down, none", std::nullopt, key(Qt::Key_Down, {"primary"}), true, TyCellPosition{39, 0}},
      {"alt up", TyCellPosition{5, 2}, key(Qt::Key_Up, {"alt"}), false, TyCellPosition{5, 2}},
      {"other left", TyCellPosition{5, 2}, key(Qt::Key_Left, {"other"}), false, TyCellPosition{5, 2}},
      {"right", TyCellPosition{5, 2}, key(Qt::Key_Right), true, TyCellPosition{5, 3}},
      {"right in the last column", TyCellPosition{5, 4}, key(Qt::Key_Right), true, TyCellPosition{5, 4}},
      {"primary right", TyCellPosition{5, 2}, key(Qt::Key_Right, {"primary"}), false, TyCellPosition{5, 2}},
      {"home", TyCellPosition{5, 2}, key(Qt::Key_Home), true, TyCellPosition{5, 0}},
      {"end", TyCellPosition{5, 2}, key(Qt::Key_End), true, TyCellPosition{5, 4}},
      {"primary end", TyCellPosition{5, 2}, key(Qt::Key_End, {"primary"}), false, TyCellPosition{5, 2}},
      {"page down", TyCellPosition{1, 1}, key(Qt::Key_PageDown), true, TyCellPosition{13, 1}},
      {"primary page up", TyCellPosition{25, 1}, key(Qt::Key_PageUp, {"primary", "shift"}), true,
       TyCellPosition{13, 1}},
      {"tab", TyCellPosition{5, 2}, key(Qt::Key_Tab), true, TyCellPosition{5, 3}},
      {"tab wraps", TyCellPosition{5, 4}, key(Qt::Key_Tab), true, TyCellPosition{6, 0}},
      {"tab over a group", TyCellPosition{9, 4}, key(Qt::Key_Tab), true, TyCellPosition{11, 0}},
      {"tab on the last cell", TyCellPosition{39, 4}, key(Qt::Key_Tab), false, TyCellPosition{39, 4}},
      {"shift tab wraps back", TyCellPosition{6, 0}, key(Qt::Key_Tab, {"shift"}), true, TyCellPosition{5, 4}},
      {"primary tab", TyCellPosition{5, 2}, key(Qt::Key_Tab, {"primary"}), false, TyCellPosition{5, 2}},
      {"escape", TyCellPosition{5, 2}, key(Qt::Key_Escape), true, std::nullopt},
      {"escape, none", std::nullopt, key(Qt::Key_Escape), false, std::nullopt},
      {"other key", TyCellPosition{5, 2}, key(Qt::Key_A), false, TyCellPosition{5, 2}},
  };
  for (const auto& c : cases) {
    KeyRecorder t;
    t.tableShape = groupedShape();
    t.current = c.from;
    EXPECT_EQ(TyTableKeys::handle(c.key, t), c.handled) << c.name;
    EXPECT_EQ(t.current, c.to) << c.name;
  }
  // With nothing selected each of these selects the first focusable cell.
  for (int k : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_PageDown),
                int(Qt::Key_Tab)}) {
    KeyRecorder t;
    t.tableShape = groupedShape();
    EXPECT_TRUE(TyTableKeys::handle(key(k), t)) << k;
    EXPECT_EQ(t.current, (TyCellPosition{1, 0})) << k;
  }
}

TEST(TyTableKeys, ActivationAndMenuKeys) {
  KeyRecorder t;
  t.tableShape = groupedShape();
  // Nothing selected: ignored.
  EXPECT_FALSE(TyTableKeys::handle(key(Qt::Key_Return), t));
  EXPECT_FALSE(TyTableKeys::handle(key(Qt::Key_Menu), t));
  EXPECT_FALSE(TyTableKeys::handle(key(Qt::Key_Down, {"alt"}), t));
  t.current = TyCellPosition{3, 1};
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_Return), t));
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_Return, {}, true), t));  // repeat swallowed
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_Enter, {"primary"}), t));
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_Space), t));
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_F2), t));
  EXPECT_FALSE(TyTableKeys::handle(key(Qt::Key_F2, {"shift"}), t));
  const std::vector<std::pair<TyCellPosition, TyCellActivation>> expected{
      {{3, 1}, TyCellActivation::enter},
      {{3, 1}, TyCellActivation::enter},
      {{3, 1}, TyCellActivation::space},
      {{3, 1}, TyCellActivation::f2}};
  EXPECT_EQ(t.activations, expected);
  // Alt+Down opens the column menu (not on repeat, not with Primary).
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_Down, {"alt"}), t));
  EXPECT_FALSE(TyTableKeys::handle(key(Qt::Key_Down, {"alt"}, true), t));
  EXPECT_FALSE(TyTableKeys::handle(key(Qt::Key_Down, {"alt", "primary"}), t));
  EXPECT_EQ(t.columnMenus, 1);
  // The context-menu key and Shift+F10 open the row menu; F10 alone does not.
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_Menu), t));
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_F10, {"shift"}), t));
  EXPECT_TRUE(TyTableKeys::handle(key(Qt::Key_F10, {"shift"}, true), t));
  EXPECT_FALSE(TyTableKeys::handle(key(Qt::Key_F10), t));
  EXPECT_EQ(t.rowMenus, 2);
}

// ---- clicks -----------------------------------------------------------------

TEST(TyCellClickTracker, ClickAndDoubleClickTiming) {
  struct Case {
    const char* name;
    std::chrono::milliseconds gap;
    QPointF secondAt;
    std::optional<TyCellActivation> second;
  } cases[] = {
      {"250 ms, 10 points", 250ms, {110, 100}, TyCellActivation::doubleClick},
      {"350 ms", 350ms, {100, 100}, TyCellActivation::click},
      {"300 ms: the window has closed", 300ms, {100, 100}, TyCellActivation::click},
      {"101 points away", 100ms, {201, 100}, TyCellActivation::click},
  };
  for (const auto& c : cases) {
    vellumo::testing::ManualClock clock;
    vellumo::testing::ManualTimerSource timers(clock);
    TyCellClickTracker clicks(timers);
    const TyCellPosition cell{4, 1};
    clicks.arm(cell, 1, {100, 100});
    EXPECT_EQ(clicks.release(cell, 1, {100, 100}), TyCellActivation::click) << c.name;
    timers.advance(c.gap);
    clicks.arm(cell, 1, c.secondAt);
    EXPECT_EQ(clicks.release(cell, 1, c.secondAt), c.second) << c.name;
  }
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers(clock);
  TyCellClickTracker clicks(timers);
  // A press moved 19 points, released on another cell or by another pointer: nothing.
  clicks.arm({1, 1}, 1, {0, 0});
  EXPECT_EQ(clicks.release({1, 1}, 1, {19, 0}), std::nullopt);
  clicks.arm({1, 1}, 1, {0, 0});
  EXPECT_EQ(clicks.release({1, 2}, 1, {0, 0}), std::nullopt);
  clicks.arm({1, 1}, 1, {0, 0});
  EXPECT_EQ(clicks.release({1, 1}, 2, {0, 0}), std::nullopt);
  EXPECT_EQ(clicks.release({1, 1}, 1, {0, 0}), std::nullopt) << "the pending tap is taken once";
  // 18 points is still a tap; a third click after a double click is a click again.
  clicks.arm({1, 1}, 1, {0, 0});
  EXPECT_EQ(clicks.release({1, 1}, 1, {18, 0}), TyCellActivation::click);
  clicks.arm({1, 1}, 1, {18, 0});
  EXPECT_EQ(clicks.release({1, 1}, 1, {18, 0}), TyCellActivation::doubleClick);
  clicks.arm({1, 1}, 1, {18, 0});
  EXPECT_EQ(clicks.release({1, 1}, 1, {18, 0}), TyCellActivation::click);
  clicks.cancel();
  EXPECT_EQ(timers.pendingCount(), 0u);
}

// ---- controller and editing -------------------------------------------------

namespace {

struct FakeTable : TyDataTableHost {
  TyTableShape tableShape = groupedShape();
  std::vector<TyCellPosition> revealed;
  int focusRestored = 0;
  void revealCell(const TyCellPosition& p) override { revealed.push_back(p); }
  TyOptionalCell nextCell(const TyCellPosition& p, bool forward) const override {
    return vellumo::kits::nextCell(tableShape, p, forward);
  }
  void restoreFocus() override { ++focusRestored; }
};

}  // namespace

TEST(TyDataTableController, SelectEditAndClamp) {
  TyDataTableController controller;
  FakeTable table;
  controller.attach(&table);
  int notified = 0;
  auto subscription = controller.listen([&] { ++notified; });

  controller.select(TyCellPosition{5, 2}, false);
  controller.select(TyCellPosition{5, 2});
  EXPECT_EQ(notified, 1) << "the same cell again does not notify";
  EXPECT_EQ(table.revealed, (std::vector<TyCellPosition>{{5, 2}}));

  controller.beginEdit({5, 2});
  EXPECT_EQ(controller.editing(), (TyCellPosition{5, 2}));
  controller.beginEdit({5, 2});
  EXPECT_EQ(notified, 2);
  // Next in the last column moves to column 0 of the next focusable row.
  controller.beginEdit({9, 4});
  controller.endEdit(TyCellExit::next);
  EXPECT_EQ(controller.editing(), std::nullopt);
  EXPECT_EQ(controller.selected(), (TyCellPosition{11, 0}));
  EXPECT_EQ(table.focusRestored, 1);
  // Next on the very last cell keeps it selected; commit and cancel keep the cell.
  controller.beginEdit({39, 4});
  controller.endEdit(TyCellExit::next);
  EXPECT_EQ(controller.selected(), (TyCellPosition{39, 4}));
  controller.beginEdit({6, 0});
  controller.endEdit(TyCellExit::previous);
  EXPECT_EQ(controller.selected(), (TyCellPosition{5, 4}));
  controller.beginEdit({7, 1});
  controller.endEdit(TyCellExit::cancel);
  EXPECT_EQ(controller.selected(), (TyCellPosition{7, 1}));
  const int before = notified;
  controller.endEdit(TyCellExit::commit);
  EXPECT_EQ(notified, before) << "no edit: nothing";

  // clampTo clears only what lies outside, with one notification.
  controller.beginEdit({7, 1});
  controller.clampTo(8, 5);
  EXPECT_EQ(notified, before + 1);
  controller.clampTo(3, 5);
  EXPECT_EQ(controller.selected(), std::nullopt);
  EXPECT_EQ(controller.editing(), std::nullopt);
  EXPECT_EQ(notified, before + 2);

  // A detach by another table leaves the link.
  FakeTable other;
  controller.detach(&other);
  EXPECT_EQ(controller.table(), &table);
  controller.detach(&table);
  EXPECT_EQ(controller.table(), nullptr);
  subscription.reset();
  controller.select(TyCellPosition{1, 1});
  EXPECT_EQ(notified, before + 2);
}

TEST(TyCellEditSession, ExitsRejectionAndComposition) {
  TyDataTableController controller;
  FakeTable table;
  controller.attach(&table);
  controller.beginEdit({9, 4});
  std::vector<std::pair<QString, TyCellExit>> submitted;
  bool accept = false;
  TyCellEditSession session([&](const QString& text, TyCellExit exit) {
    submitted.emplace_back(text, exit);
    return accept;
  });
  session.setController(&controller);

  // Composing: Enter belongs to the input method.
  EXPECT_FALSE(session.key(Qt::Key_Return, false, false, true, "x"));
  EXPECT_TRUE(submitted.empty());
  // A rejected value keeps the editor open.
  EXPECT_TRUE(session.key(Qt::Key_Return, false, false, false, "abc"));
  EXPECT_FALSE(session.done());
  EXPECT_EQ(controller.editing(), (TyCellPosition{9, 4}));
  // Repeats are swallowed without effect; other keys go to the field.
  EXPECT_TRUE(session.key(Qt::Key_Tab, false, true, false, "abc"));
  EXPECT_FALSE(session.key(Qt::Key_A, false, false, false, "abc"));
  // Tab with an accepted value commits and moves on.
  accept = true;
  EXPECT_TRUE(session.key(Qt::Key_Tab, false, false, false, "abcd"));
  EXPECT_TRUE(session.done());
  EXPECT_EQ(controller.selected(), (TyCellPosition{11, 0}));
  const std::vector<std::pair<QString, TyCellExit>> expected{{"abc", TyCellExit::commit},
                                                             {"abcd", TyCellExit::next}};
  EXPECT_EQ(submitted, expected);
  // Done: focus loss and keys do nothing more.
  session.focusLost("zzz");
  session.cancel();
  EXPECT_EQ(submitted.size(), 2u);

  // Escape after a rejection closes without asking the owner.
  controller.beginEdit({3, 3});
  accept = false;
  TyCellEditSession second([&](const QString& text, TyCellExit exit) {
    submitted.emplace_back(text, exit);
    return accept;
  });
  second.setController(&controller);
  second.finish("bad", TyCellExit::commit);
  EXPECT_TRUE(second.key(Qt::Key_Escape, false, false, false, "bad"));
  EXPECT_TRUE(second.done());
  EXPECT_EQ(controller.editing(), std::nullopt);
  EXPECT_EQ(controller.selected(), (TyCellPosition{3, 3}));
  EXPECT_EQ(submitted.size(), 3u);
  // Shift+Tab is previous; an editor outside a table still reports.
  TyCellEditSession loose([&](const QString& text, TyCellExit exit) {
    submitted.emplace_back(text, exit);
    return true;
  });
  EXPECT_TRUE(loose.key(Qt::Key_Backtab, true, false, false, "q"));
  EXPECT_EQ(submitted.back(), (std::pair<QString, TyCellExit>{"q", TyCellExit::previous}));
}
