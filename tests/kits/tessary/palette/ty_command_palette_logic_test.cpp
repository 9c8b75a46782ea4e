// The command palette's rules without a window: the highlight across
// rebuilds, "Load more" and its pending index, choosing, the key table and
// the geometry of the route's box and of the rows.
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "kits/tessary/palette/ty_command_highlight.h"
#include "kits/tessary/palette/ty_command_palette_keys.h"
#include "kits/tessary/palette/ty_command_palette_layout.h"

using namespace vellumo::kits;

namespace {

TyCommandItem entry(const QString& id, bool enabled = true) {
  TyCommandItem item;
  item.id = id;
  item.title = id;
  item.enabled = enabled;
  return item;
}

// One group with entries "e0".."e{n-1}".
std::vector<TyCommandGroup> numbered(int n) {
  TyCommandGroup g;
  for (int i = 0; i < n; ++i) g.items.push_back(entry(QStringLiteral("e%1").arg(i)));
  return {g};
}

std::vector<TyCommandGroup> groupsOf(std::initializer_list<std::vector<TyCommandItem>> lists) {
  std::vector<TyCommandGroup> out;
  for (const auto& items : lists) {
    TyCommandGroup g;
    g.items = items;
    out.push_back(g);
  }
  return out;
}

QString highlighted(const TyCommandHighlight& s) { return s.highlightedId().value_or(QStringLiteral("<none>")); }

}  // namespace

TEST(TyCommandHighlight, StartsOnTheFirstEnabledEntryAndFollowsItsEntryAcrossRebuilds) {
  TyCommandHighlight s;
  s.sync(groupsOf({{entry("off", false)}, {entry("a"), entry("b"), entry("c")}}), false, false);
  EXPECT_EQ(highlighted(s), "a");
  EXPECT_EQ(s.choosableIds(), (std::vector<TyCommandId>{"a", "b", "c"}));

  s.moveHighlight(+1);
  EXPECT_EQ(highlighted(s), "b");
  // Reordered, and moved to another group: the same entry keeps it.
  s.sync(groupsOf({{entry("c")}, {entry("a"), entry("b")}}), false, false);
  EXPECT_EQ(highlighted(s), "b");
  // Its entry is gone: the first choosable one.
  s.sync(groupsOf({{entry("c"), entry("a")}}), false, false);
  EXPECT_EQ(highlighted(s), "c");
  // Its entry is disabled now: not choosable either.
  s.sync(groupsOf({{entry("c", false), entry("a")}}), false, false);
  EXPECT_EQ(highlighted(s), "a");
  // Nothing choosable: no highlight; "Load more" alone is choosable.
  s.sync({}, false, false);
  EXPECT_FALSE(s.highlightedId());
  s.sync({}, true, false);
  EXPECT_EQ(s.highlightedId(), TyCommandHighlight::loadMoreId());
}

TEST(TyCommandHighlight, ArrowsStopAtBothEndsAndSkipDisabledEntries) {
  struct Case {
    const char* from;
    int delta;
    const char* to;
  };
  const Case cases[] = {
      {"c", +1, "c"}, {"a", -1, "a"}, {"a", +1, "c"},  // b is disabled
      {"c", -1, "a"},
  };
  for (const Case& c : cases) {
    TyCommandHighlight s;
    s.sync(groupsOf({{entry("a"), entry("b", false), entry("c")}}), false, false);
    ASSERT_TRUE(s.highlight(c.from));
    EXPECT_FALSE(s.highlight("b"));  // pointer entry on a disabled row
    EXPECT_TRUE(s.moveHighlight(c.delta));
    EXPECT_EQ(highlighted(s), c.to) << c.from << " " << c.delta;
    EXPECT_TRUE(s.revealPending());
  }
  TyCommandHighlight none;
  EXPECT_FALSE(none.moveHighlight(+1));
  EXPECT_FALSE(none.revealPending());
}

TEST(TyCommandHighlight, LoadMoreFromTwentyToThirtyHighlightsTheTwentyFirst) {
  TyCommandHighlight s;
  int loads = 0;
  const TyCommandHighlight::Hooks hooks{.onLoadMore = [&] { ++loads; }, .closePalette = {}};
  s.sync(numbered(20), true, false);
  s.highlight(QStringLiteral("e4"));
  s.activate(TyCommandHighlight::loadMoreId(), false, hooks);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(s.pendingIndex(), 20);

  // While loading: the row cannot be chosen and the index waits.
  s.sync(numbered(20), true, true);
  s.activate(TyCommandHighlight::loadMoreId(), false, hooks);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(s.pendingIndex(), 20);
  EXPECT_EQ(highlighted(s), "e4");

  s.sync(numbered(30), true, false);
  EXPECT_EQ(highlighted(s), "e20");
  EXPECT_FALSE(s.pendingIndex());
  EXPECT_TRUE(s.takeRevealPending());
  EXPECT_FALSE(s.revealPending());
}

TEST(TyCommandHighlight, LoadingThatEndsWithNothingNewDropsThePendingIndex) {
  TyCommandHighlight s;
  const TyCommandHighlight::Hooks hooks{.onLoadMore = [] {}, .closePalette = {}};
  s.sync(numbered(20), true, false);
  s.highlight(QStringLiteral("loadMore"));  // not an id: ignored
  s.highlight(TyCommandHighlight::loadMoreId());
  s.activate(TyCommandHighlight::loadMoreId(), false, hooks);
  // More may still come: the index waits.
  s.sync(numbered(20), true, false);
  EXPECT_EQ(s.pendingIndex(), 20);
  s.sync(numbered(20), false, false);
  EXPECT_FALSE(s.pendingIndex());
  EXPECT_FALSE(s.revealPending());
  // The "Load more" row is gone, so the highlight falls to the first entry.
  EXPECT_EQ(highlighted(s), "e0");
}

TEST(TyCommandHighlight, ChoosingRunsTheRightActionAfterClosingWhenAsked) {
  struct Case {
    bool alternate, hasAlternate, closes;
    const char* expected;
  };
  const Case cases[] = {
      {false, true, false, "main"},
      {true, true, false, "alternate"},
      {true, false, false, "main"},
      {false, false, true, "close main"},
      {true, true, true, "close alternate"},
  };
  for (const Case& c : cases) {
    QStringList log;
    TyCommandItem item = entry("x");
    item.onSelected = [&] { log << "main"; };
    if (c.hasAlternate) item.onSelectedAlternate = [&] { log << "alternate"; };
    item.closesPalette = c.closes;
    TyCommandHighlight s;
    s.sync(groupsOf({{item, entry("off", false)}}), false, false);
    s.activate("x", c.alternate, {.onLoadMore = {}, .closePalette = [&] { log << "close"; }});
    s.activate("off", false, {.onLoadMore = {}, .closePalette = [&] { log << "close"; }});
    s.activate("missing", false, {.onLoadMore = {}, .closePalette = [&] { log << "close"; }});
    EXPECT_EQ(log.join(' '), c.expected);
  }
}

TEST(TyCommandHighlight, AnActionMayRebuildThePaletteThatRunsIt) {
  TyCommandHighlight s;
  int runs = 0;
  TyCommandItem retry = entry("retry");
  retry.onSelected = [&] {
    ++runs;
    // The caller rebuilds from inside the callback: the old items go.
    s.sync(numbered(3), false, false);
  };
  s.sync(groupsOf({{retry}}), false, false);
  s.activate("retry", false, {});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(highlighted(s), "e0");
}

TEST(TyCommandPaletteKeys, TheKeyTable) {
  using A = TyPaletteKeyAction;
  const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
  const auto meta = Qt::KeyboardModifiers(Qt::MetaModifier);
  const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
  struct Case {
    int key;
    bool repeat;
    Qt::KeyboardModifiers mods;
    bool composing, apple;
    A expected;
  };
  const Case cases[] = {
      {Qt::Key_Down, false, {}, false, false, A::highlightNext},
      {Qt::Key_Down, true, {}, false, false, A::highlightNext},
      {Qt::Key_Up, true, {}, false, false, A::highlightPrevious},
      {Qt::Key_Down, false, shift, false, false, A::none},  // extends the selection
      {Qt::Key_Up, false, shift, false, false, A::none},
      {Qt::Key_Return, false, {}, false, false, A::choose},
      {Qt::Key_Enter, false, {}, false, false, A::choose},
      {Qt::Key_Return, true, {}, false, false, A::none},
      {Qt::Key_Return, false, ctrl, false, false, A::chooseAlternate},
#if !defined(Q_OS_MACOS)
      {Qt::Key_Return, false, meta, false, true, A::chooseAlternate},  // Command
      {Qt::Key_Return, false, ctrl, false, true, A::choose},           // Control on a Mac
      {Qt::Key_Return, false, meta, false, false, A::choose},
#endif
      {Qt::Key_Escape, false, {}, false, false, A::close},
      {Qt::Key_Escape, true, {}, false, false, A::none},
      {Qt::Key_Menu, false, {}, false, false, A::openMenu},
      {Qt::Key_F10, false, shift, false, false, A::openMenu},
      {Qt::Key_F10, false, {}, false, false, A::none},
      {Qt::Key_A, false, {}, false, false, A::none},
      // An input method composing: every key goes to the field.
      {Qt::Key_Down, false, {}, true, false, A::none},
      {Qt::Key_Return, false, {}, true, false, A::none},
      {Qt::Key_Escape, false, {}, true, false, A::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paletteKeyAction({c.key, c.repeat, c.mods, c.composing, c.apple}), c.expected)
        << std::hex << c.key << " repeat " << c.repeat << " mods " << int(c.mods) << " composing " << c.composing;
  }
}

TEST(TyCommandPaletteLayout, TheRouteBoxOnThreePageSizes) {
  struct Case {
    double w, h;
    TyPaletteBox expected;
  };
  const Case cases[] = {
      {1200, 800, {96, 560, 640}},
      {600, 400, {48, 320, 568}},
      {500, 200, {32, 160, 468}},
      {20, 100, {32, 160, -12}},  // no lower bound on the width
  };
  for (const Case& c : cases) {
    const TyPaletteBox box = paletteBoxFor({c.w, c.h});
    EXPECT_DOUBLE_EQ(box.top, c.expected.top) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(box.maxHeight, c.expected.maxHeight) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(box.width, c.expected.width) << c.w << "x" << c.h;
  }
}

TEST(TyCommandPaletteLayout, RowsHeadersAndLoadMoreStackWithTheirMetrics) {
  TyCommandGroup titled;
  titled.title = QStringLiteral("Pages");
  titled.items = {entry("a"), entry("b")};
  titled.items[1].subtitle = QStringLiteral("in Projects");
  TyCommandGroup plain;
  plain.items = {entry("c")};
  plain.items[0].details.measure = [](double width) { return QSizeF(width, 40); };
  plain.items[0].details.paint = [](QPainter&, const QRectF&, bool) {};
  TyCommandGroup empty;
  empty.title = QStringLiteral("Hidden");
  const TyCommandLineMetrics lines{19, 17, 19};
  const auto layout = TyCommandListLayout::compute({titled, empty, plain}, true, 600, lines);
  ASSERT_EQ(layout.rows.size(), 5u);  // header, a, b, c, load more; the empty group shows nothing
  const double expectedHeights[] = {
      29,      // header: 8 + 19 + 2 over the minimum 28
      38,      // single line: 36 + 1 above + 1 below
      50,      // with a subtitle: 19 + 17 + 12 over the minimum 44, + 2
      19 + 40 + 12 + 2,  // details: the text column decides
      38,      // "Load more"
  };
  double top = 4;
  for (std::size_t i = 0; i < layout.rows.size(); ++i) {
    EXPECT_DOUBLE_EQ(layout.rows[i].top, top) << i;
    EXPECT_DOUBLE_EQ(layout.rows[i].height, expectedHeights[i]) << i;
    top += expectedHeights[i];
  }
  EXPECT_DOUBLE_EQ(layout.contentHeight, top + 4);
  EXPECT_EQ(layout.rows[4].kind, TyCommandRowKind::loadMore);
  EXPECT_EQ(layout.rowAt(4 + 29 + 1), 1);
  EXPECT_EQ(layout.rowAt(2), -1);
  EXPECT_EQ(layout.rowAt(top + 1), -1);
  EXPECT_TRUE(TyCommandListLayout::compute({empty}, false, 600, lines).rows.empty());
}
