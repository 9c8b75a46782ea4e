// The command palette and its route on real input, offscreen: typing, the
// arrows and Enter in the query field, an input method composing, pointer
// hover and clicks on the painted rows, "Load more" revealing the first new
// entry, and the route's open set, Escape, closing entries and layout.
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtGui/QAccessible>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "../kit_test_window.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/palette/ui/ty_command_list.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/palette/ui/ty_command_palette_route.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_scrollbar.h"

using namespace vellumo::kits;

namespace {

using vellumo::kits::kit_test::settle;

// Builds palettes from generated entries, sends them Qt events and compares what they report. Each
// callback appends a line to one shared list, so a test checks both which callbacks ran and in
// what order by comparing it with the expected strings. A test takes props, adjusts single
// entries, embeds the palette and later calls build() on the same palette to see what survives new
// props. The Route fixture below inherits these helpers but shows the palette in the window's
// overlay host instead.
class Palette : public vellumo::kits::kit_test::KitWindowTest {
 protected:
  // The number ties an entry's three traces together: entry(1) has the id "e1", the title "Entry
  // 1" and logs "chose 1". The lambda holds the fixture's pointer and its own copy of i, so the
  // item may be moved into props freely but must not be chosen after the fixture is gone.
  TyCommandItem entry(int i) {
    TyCommandItem item;
    item.id = QStringLiteral("e%1").arg(i);
    item.title = QStringLiteral("Entry %1").arg(i);
    item.onSelected = [this, i] { log << QStringLiteral("chose %1").arg(i); };
    return item;
  }
  // A count of 0 still gives one group titled "Pages", just without items. Tests that change
  // groups[0].items[n] need a count above n, as nothing here checks the index.
  TyCommandPaletteProps props(int count, bool hasMore = false) {
    TyCommandPaletteProps p;
    TyCommandGroup g;
    g.title = QStringLiteral("Pages");
    for (int i = 0; i < count; ++i) g.items.push_back(entry(i));
    p.groups = {g};
    p.placeholder = QStringLiteral("Search");
    p.fieldLabel = QStringLiteral("Search");
    p.onQueryChanged = [this](const QString& q) { queries << q; };
    p.onSubmitted = [this](const QString& q) { log << "submitted " + q; };
    p.hasMore = hasMore;
    p.onLoadMore = [this] { log << "load more"; };
    return p;
  }
  // The palette is built before the field gets the focus, and events are settled before it is
  // handed out, so a test can send keys at once. The height in `at` decides whether the list has
  // to scroll.
  TyCommandPalette* embedded(TyCommandPaletteProps p, QRect at = {10, 10, 600, 400}) {
    auto* palette = place(new TyCommandPalette, at);
    palette->build(std::move(p));
    palette->field()->setFocus();
    settle();
    return palette;
  }
  // The centre of an entry's row in the list's viewport.
  static QPoint rowCentre(TyCommandPalette* p, const TyCommandId& id) {
    // rowRect is measured in the list's content, so the scroll offset comes off to reach viewport
    // coordinates: a centre at y 500 with the list scrolled by 300 is clicked at 200. The result
    // is dereferenced unchecked, so the id must belong to a row of the current list.
    const QRectF r = *p->list()->rowRect(id);
    return QPoint(int(r.center().x()), int(r.center().y()) - p->list()->scrollOffset());
  }
  static void hover(QWidget* viewport, QPoint at) {
    // The move goes straight to the viewport with no button held, so it is handled before hover()
    // returns and does not depend on where the real cursor is.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QString highlightOf(TyCommandPalette* p) { return p->highlight().highlightedId().value_or("<none>"); }

  // Edits to the query go to a list of their own, so typing does not disturb the order checked in
  // `log`, which choices, submits, "Load more" and the route's closing share.
  QStringList log, queries;
};

TEST_F(Palette, TypingReportsEveryEditAndArrowsMoveTheHighlightInTheField) {
  auto* p = embedded(props(3));
  // keyClicks sends one key press per character, hence three reports with the text growing each
  // time.
  QTest::keyClicks(p->field(), "abc");
  EXPECT_EQ(queries, (QStringList{"a", "ab", "abc"}));
  EXPECT_EQ(highlightOf(p), "e0");
  QTest::keyClick(p->field(), Qt::Key_Down);
  QTest::keyClick(p->field(), Qt::Key_Down);
  QTest::keyClick(p->field(), Qt::Key_Down);  // stops at the end
  EXPECT_EQ(highlightOf(p), "e2");
  QTest::keyClick(p->field(), Qt::Key_Up);
  EXPECT_EQ(highlightOf(p), "e1");
  // Shift+arrows extend the text selection instead.
  QTest::keyClick(p->field(), Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(p->field(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(highlightOf(p), "e1");
  EXPECT_EQ(p->field()->text(), "abc");
  EXPECT_TRUE(p->field()->hasFocus());
}

TEST_F(Palette, EnterChoosesAndThePrimaryModifierChoosesTheAlternate) {
  auto g = props(2);
  // Entry 1 alone gets an alternate, so the same Ctrl+Enter shows both cases: on e0 it falls back
  // to the main action, on e1 it runs the alternate.
  g.groups[0].items[1].onSelectedAlternate = [this] { log << "alternate 1"; };
  auto* p = embedded(std::move(g));
  QTest::keyClick(p->field(), Qt::Key_Return);
  QTest::keyClick(p->field(), Qt::Key_Return, Qt::ControlModifier);  // no alternate: the main action
  QTest::keyClick(p->field(), Qt::Key_Down);
  // Key_Enter is the keypad's key and arrives with KeypadModifier, so the check for the primary
  // modifier has to tolerate other modifiers beside it.
  QTest::keyClick(p->field(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(log, (QStringList{"chose 0", "chose 0", "alternate 1"}));
  // Nothing to highlight: Enter submits the query text.
  auto empty = props(0);
  p->build(std::move(empty));
  // The text is set after the rebuild, and the submit carries what the field holds when Enter is
  // pressed. The log still has the three earlier choices, so the check below looks at its last
  // line.
  p->field()->setText("notes");
  QTest::keyClick(p->field(), Qt::Key_Return);
  EXPECT_EQ(log.last(), "submitted notes");
}

TEST_F(Palette, AnInputMethodCompositionKeepsEveryKeyInTheField) {
  auto* p = embedded(props(3));
  // An event with preedit text and no commit string starts a composition: "ni" is shown in the
  // field but is not part of its text yet.
  QInputMethodEvent compose(QStringLiteral("ni"), {});
  QApplication::sendEvent(p->field(), &compose);
  EXPECT_TRUE(p->isComposing());
  // Two Downs and one Up do not cancel out. Had the list taken them, the highlight would have gone
  // e1, e2, e1, so finding e0 shows that none got through.
  QTest::keyClick(p->field(), Qt::Key_Down);
  QTest::keyClick(p->field(), Qt::Key_Down);
  QTest::keyClick(p->field(), Qt::Key_Up);
  EXPECT_EQ(highlightOf(p), "e0");
  // A default event has no preedit text, so sending it with a commit string both inserts the
  // character and ends the composition; the next Down moves the highlight again.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("你"));
  QApplication::sendEvent(p->field(), &commit);
  EXPECT_FALSE(p->isComposing());
  QTest::keyClick(p->field(), Qt::Key_Down);
  EXPECT_EQ(highlightOf(p), "e1");
}

TEST_F(Palette, PointerHighlightsOnHoverChoosesOnClickAndIgnoresDisabledRows) {
  auto g = props(3);
  g.groups[0].items[1].enabled = false;
  g.groups[0].items[1].disabledReason = QStringLiteral("Offline");
  g.groups[0].items[2].onSelectedAlternate = [this] { log << "alternate 2"; };
  auto* p = embedded(std::move(g));
  QWidget* vp = p->list()->viewport();
  hover(vp, rowCentre(p, "e2"));
  EXPECT_EQ(highlightOf(p), "e2");
  hover(vp, rowCentre(p, "e1"));  // disabled: the highlight stays
  EXPECT_EQ(highlightOf(p), "e2");
  QTest::mouseClick(vp, Qt::LeftButton, {}, rowCentre(p, "e1"));
  QTest::mouseClick(vp, Qt::LeftButton, {}, rowCentre(p, "e0"));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, rowCentre(p, "e2"));
  // A middle click chooses the alternate just as Ctrl+click does. Of the four clicks the one on
  // disabled e1 logs nothing, which leaves three lines.
  QTest::mousePress(vp, Qt::MiddleButton, {}, rowCentre(p, "e2"));
  QTest::mouseRelease(vp, Qt::MiddleButton, {}, rowCentre(p, "e2"));
  EXPECT_EQ(log, (QStringList{"chose 0", "alternate 2", "alternate 2"}));
  // The focus never left the field.
  EXPECT_TRUE(p->field()->hasFocus());
}

TEST_F(Palette, ContextMenusOpenFromTheKeysAndTheRowWithoutMovingTheHighlight) {
  auto g = props(3);
  // Counts how often an entry is asked for its menu, which tells "never asked" from "asked, but
  // had nothing to show".
  int asked = 0;
  g.groups[0].items[1].menuItems = [&] {
    ++asked;
    return std::vector<TyMenuEntry>{TyMenuItem{.label = QStringLiteral("Open in new tab"), .onSelected = [] {}}};
  };
  g.groups[0].items[2].menuItems = [&] {
    ++asked;
    return std::vector<TyMenuEntry>{};  // nothing to show: no menu
  };
  auto* p = embedded(std::move(g));
  OverlayHost* host = OverlayHost::of(&window);
  // Later counts are compared with this one, so the test does not depend on how many overlays the
  // window already holds.
  const int before = host->overlayCount();
  QTest::keyClick(p->field(), Qt::Key_Menu);  // e0 has no menu
  QTest::keyClick(p->field(), Qt::Key_F10);   // F10 alone is not a menu key
  EXPECT_EQ(asked, 0);
  QTest::keyClick(p->field(), Qt::Key_Down);
  QTest::keyClick(p->field(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(host->overlayCount(), before + 1);
  settle();
  // Escape goes to whichever widget has the focus now, since an open menu may have taken it from
  // the field.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(host->overlayCount(), before);
  // The right click on e2 does ask for its entries, raising the count to 2, but the empty list
  // opens no overlay. The highlight stays on e1, where the Down key left it.
  QTest::mouseClick(p->list()->viewport(), Qt::RightButton, {}, rowCentre(p, "e2"));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(host->overlayCount(), before);
  EXPECT_EQ(highlightOf(p), "e1");
}

TEST_F(Palette, AssistiveTechnologyReadsTheRowsAndPressesThem) {
  auto g = props(2, true);
  g.groups[0].items[1].enabled = false;
  g.groups[0].items[1].disabledReason = QStringLiteral("Offline");
  g.groups[0].items[0].subtitle = QStringLiteral("Work / Team");
  auto* p = embedded(std::move(g));
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(p->list());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_GE(list->childCount(), 4);  // header, two entries, "Load more", then the viewport
  EXPECT_EQ(list->child(0)->role(), QAccessible::StaticText);
  EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Pages");
  QAccessibleInterface* first = list->child(1);
  EXPECT_EQ(first->role(), QAccessible::ListItem);
  EXPECT_EQ(first->text(QAccessible::Name), "Entry 0");
  EXPECT_EQ(first->text(QAccessible::Description), "Work / Team");
  EXPECT_TRUE(first->state().selected);
  QAccessibleInterface* off = list->child(2);
  EXPECT_TRUE(off->state().disabled);
  // The description is the subtitle for the enabled row above and the reason for this disabled
  // one.
  EXPECT_EQ(off->text(QAccessible::Description), "Offline");
  // A disabled row offers no action at all, so assistive technology has nothing to press.
  EXPECT_TRUE(off->actionInterface()->actionNames().isEmpty());
  EXPECT_EQ(list->child(3)->text(QAccessible::Name), "Load more");
  // Pressing through accessibility runs the same callbacks as Enter: the entry's onSelected here,
  // onLoadMore for the row after it.
  first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  list->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(log, (QStringList{"chose 0", "load more"}));
}

TEST_F(Palette, LoadMoreWithTwentyThenThirtyHighlightsAndRevealsTheTwentyFirst) {
  // At this height twenty rows do not fit, so reaching the end has to scroll the list.
  auto* p = embedded(props(20, true), {10, 10, 600, 300});
  const TyCommandId more = TyCommandHighlight::loadMoreId();
  // From e0, nineteen Downs reach e19 and the twentieth lands on the "Load more" row, which takes
  // the highlight like an entry.
  for (int i = 0; i < 20; ++i) QTest::keyClick(p->field(), Qt::Key_Down);
  settle();
  EXPECT_EQ(p->highlight().highlightedId(), more);
  // The highlighted row is in view.
  const QRectF moreRow = *p->list()->rowRect(more);
  // In view means that the row's span lies between the scroll offset and the offset plus the
  // viewport height. The offset is a whole number and the row's edges may be fractions, hence the
  // 1 of slack at the bottom.
  EXPECT_GE(moreRow.top(), p->list()->scrollOffset());
  EXPECT_LE(moreRow.bottom(), p->list()->scrollOffset() + p->list()->viewport()->height() + 1);
  QTest::keyClick(p->field(), Qt::Key_Return);
  EXPECT_EQ(log, (QStringList{"load more"}));
  // The same twenty entries with loadingMore set: the row keeps its place, but Enter neither asks
  // a second time nor submits the query, so the log stays at one line.
  auto loading = props(20, true);
  loading.loadingMore = true;
  p->build(std::move(loading));
  QTest::keyClick(p->field(), Qt::Key_Return);  // cannot be chosen while loading
  EXPECT_EQ(log.size(), 1);
  // Ids e0 to e19 were there before, so the first new one is e20. The highlight goes there from
  // "Load more", and the list scrolls to show it.
  p->build(props(30, true));
  settle();
  EXPECT_EQ(highlightOf(p), "e20");
  const QRectF row = *p->list()->rowRect("e20");
  const int offset = p->list()->scrollOffset();
  EXPECT_GE(row.top(), offset);
  EXPECT_LE(row.bottom(), offset + p->list()->viewport()->height() + 1);
}

TEST_F(Palette, TheWheelScrollsTheListWithoutMovingTheHighlight) {
  auto* p = embedded(props(30), {10, 10, 600, 300});
  QWidget* vp = p->list()->viewport();
  // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user, which
  // scrolls down.
  QWheelEvent wheel(QPointF(100, 50), vp->mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(vp, &wheel);
  EXPECT_GT(p->list()->scrollOffset(), 0);
  EXPECT_EQ(highlightOf(p), "e0");

  // The kit's thin bar shows the position: it appears with the scroll,
  // fades once the list rests, and dragging its thumb scrolls.
  TyScrollbar* bar = nullptr;  // no meta-object of its own: findChild cannot tell it
  for (QObject* o : p->list()->children())
    if (auto* b = dynamic_cast<TyScrollbar*>(o)) bar = b;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_FALSE(p->list()->verticalScrollBar()->isVisible());
  EXPECT_EQ(bar->thumbOpacity(), 1);
  // Manual time moves by exactly the idle wait plus the fade, so the opacity must have reached 0
  // and not just be falling.
  timers.advance(TyScrollbarRules::kIdleBeforeFade + TyScrollbarRules::kFade);
  EXPECT_EQ(bar->thumbOpacity(), 0);
  // Back to the top before the thumb is measured: its rectangle depends on the scroll position,
  // and the grab point is taken from it.
  p->list()->verticalScrollBar()->setValue(0);
  const QRectF thumb = *bar->thumbRect();
  const QPoint grab = thumb.center().toPoint();
  QTest::mousePress(bar, Qt::LeftButton, {}, grab);
  // A drag move names the held button in the buttons state and leaves its own button empty, as Qt
  // does for real moves.
  QMouseEvent drag(QEvent::MouseMove, QPointF(grab + QPoint(0, 60)), bar->mapToGlobal(QPointF(grab + QPoint(0, 60))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &drag);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(0, 60));
  EXPECT_GT(p->list()->scrollOffset(), 60) << "the thumb moves slower than the content";
  EXPECT_EQ(highlightOf(p), "e0");
}

TEST_F(Palette, EmptyStateShowsOnlyWhenNothingElseSpeaks) {
  // The group title alone does not count as content: with no items the empty text is shown and the
  // list is hidden, although "Pages" is still in the props.
  auto none = props(0);
  none.showEmptyState = true;
  auto* p = embedded(none);
  EXPECT_TRUE(p->showsEmptyText());
  EXPECT_FALSE(p->list()->isVisible());
  // "Load more" is a row to show even without entries, so it brings the list back and silences the
  // empty text. Loading and a message, tried below, silence it too.
  auto more = props(0, true);
  more.showEmptyState = true;
  p->build(more);
  EXPECT_FALSE(p->showsEmptyText());
  EXPECT_TRUE(p->list()->isVisible());
  auto loading = props(0);
  loading.showEmptyState = true;
  loading.loading = true;
  p->build(loading);
  EXPECT_FALSE(p->showsEmptyText());
  auto message = props(0);
  message.showEmptyState = true;
  message.message = QStringLiteral("The search index is being rebuilt.");
  p->build(message);
  EXPECT_FALSE(p->showsEmptyText());
  // The palette is as tall as its parts: a message adds its lines.
  EXPECT_GT(p->heightForWidth(600), 60);
}

TEST_F(Palette, RowStateIsKeptPerIdAcrossRebuildsAndPrunedWithTheIds) {
  auto* p = embedded(props(30));
  // repaint() paints before it returns, where update() would only post a request. Row states come
  // from painting, so the count would otherwise be read too early.
  p->list()->viewport()->repaint();
  const std::size_t painted = p->list()->rowStateCount();
  EXPECT_GT(painted, 0u);
  EXPECT_LT(painted, 30u);  // only the rows in view were ever painted
  p->build(props(30));
  EXPECT_EQ(p->list()->rowStateCount(), painted);
  // Only e0 and e1 remain, so states held for the other ids must be gone. The check is an upper
  // bound because it does not require either row to have a state.
  p->build(props(2));
  EXPECT_LE(p->list()->rowStateCount(), 2u);
}

// A list of other items is shown as it is: the highlight does not travel
// there from a row of the list before, and rows shown for the first time
// start no fill frames (each of which repaints the whole list).
TEST_F(Palette, AListOfOtherItemsShowsItsHighlightAtOnce) {
  auto* p = embedded(props(5));
  QWidget* viewport = p->list()->viewport();
  viewport->grab();
  // Long enough for animations from the first paint to end, so the timers still pending are the
  // resting number to compare with later.
  timers.advance(std::chrono::seconds(5));
  const std::size_t idle = timers.pendingCount();
  // e0, the highlighted entry, is gone; e3, painted before without a fill,
  // comes first and takes the highlight.
  auto other = props(5);
  // Drops e0, e1 and e2, leaving e3 and e4.
  other.groups[0].items.erase(other.groups[0].items.begin(), other.groups[0].items.begin() + 3);
  p->build(std::move(other));
  ASSERT_EQ(highlightOf(p), QStringLiteral("e3"));
  const QImage shown = viewport->grab().toImage();
  EXPECT_EQ(timers.pendingCount(), idle);
  // If a fill or a travelling highlight were running, this step would change the picture. The same
  // image before and after shows that the first paint was already final.
  timers.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(viewport->grab().toImage(), shown);
}

// Shows the palette through its route in a window of known size, on which the expected positions
// rest: a box 640 wide in 1200 starts at x 280. `palette` points to the one built by the latest
// open().
class Route : public Palette {
 protected:
  void SetUp() override {
    Palette::SetUp();
    window.resize(1200, 800);
    settle();
  }
  OverlayHost* host() { return OverlayHost::of(&window); }
  TyCommandPaletteRoute* open(TyCommandPaletteProps p) {
    palette = nullptr;
    // The builder captures `p` by reference and moves it out, so it must run once and before
    // open() returns. It also stores the new palette, which tests need beside the returned route.
    // "done" in the log marks the route's closing callback.
    auto* route = TyCommandPalette::show(
        &window,
        [&] {
          palette = new TyCommandPalette;
          palette->build(std::move(p));
          return palette;
        },
        QStringLiteral("Quick search"), [this] { log << "done"; });
    settle();
    return route;
  }
  TyCommandPalette* palette = nullptr;
};

TEST_F(Route, OpensAtTheTopCentreAndIsOpenUntilEscapeClosesIt) {
  EXPECT_FALSE(TyCommandPalette::isOpen());
  auto* route = open(props(5));
  EXPECT_TRUE(TyCommandPalette::isOpen());
  const QRect box = route->surface()->geometry();
  EXPECT_EQ(box.top(), 96);
  EXPECT_EQ(box.width(), 640);
  EXPECT_EQ(box.left(), (1200 - 640) / 2);
  EXPECT_LE(box.height(), 560);
  // The palette is 2 narrower and 2 shorter than the box around it, so its height is asked for at
  // 638, not 640.
  EXPECT_EQ(box.height(), palette->heightForWidth(638) + 2);
  EXPECT_TRUE(palette->field()->hasFocus());
  // A rebuild with more entries grows the box up to its maximum.
  const int before = box.height();
  // Thirty entries want more than the limit allows: the box stops at 560 and the list has to
  // scroll inside it.
  palette->build(props(30));
  settle();
  EXPECT_GT(route->surface()->height(), before);
  EXPECT_EQ(route->surface()->height(), 560);
  QTest::keyClick(palette->field(), Qt::Key_Escape);
  EXPECT_FALSE(TyCommandPalette::isOpen());
  EXPECT_EQ(log, (QStringList{"done"}));
}

TEST_F(Route, AClosingEntryClosesTheRouteBeforeItsActionAndOthersLeaveItOpen) {
  auto g = props(2);
  g.groups[0].items[0].closesPalette = true;
  // The action records whether the palette still counts as open while it runs, which turns the
  // order of closing and acting into a line of the log.
  g.groups[0].items[0].onSelected = [this] { log << (TyCommandPalette::isOpen() ? "open" : "closed"); };
  open(std::move(g));
  // Entry 1 goes first because it leaves the route open; entry 0 then closes it. "done" before
  // "closed" shows that the closing callback also runs ahead of the entry's action.
  QTest::keyClick(palette->field(), Qt::Key_Down);
  QTest::keyClick(palette->field(), Qt::Key_Return);
  EXPECT_TRUE(TyCommandPalette::isOpen());
  QTest::keyClick(palette->field(), Qt::Key_Up);
  QTest::keyClick(palette->field(), Qt::Key_Return);
  EXPECT_EQ(log, (QStringList{"chose 1", "done", "closed"}));
}

TEST_F(Route, CloseIfCurrentUnderAnotherRouteRemovesOnlyThePalette) {
  open(props(2));
  auto* above = new QWidget;
  host()->push(&window, above);
  settle();
  ASSERT_EQ(host()->routeCount(), 2);
  // The palette is found from a widget inside it and removed although `above` lies on top, so
  // despite its name the call does not need the palette to be the topmost route.
  TyCommandPalette::closeIfCurrent(palette->field());
  EXPECT_EQ(host()->routeCount(), 1);
  EXPECT_EQ(host()->currentRoute(), above);
  EXPECT_FALSE(TyCommandPalette::isOpen());
  TyCommandPalette::closeIfCurrent(above);  // not a palette: nothing
  EXPECT_EQ(host()->routeCount(), 1);
  // `above` was pushed by the test itself, so the test takes it off again.
  host()->pop();
}

TEST_F(Route, ABarrierClickClosesAndTheBarrierFadesIn) {
  auto* route = open(props(2));
  EXPECT_TRUE(route->animates());
  EXPECT_EQ(route->barrierColor(), TyLooks::subtleDivider(FwTheme::defaultLight()));
  // No manual time has passed since opening, so 60 ms falls inside the fade. The bounds are wide
  // so that the exact easing does not matter; at 160 ms in total it has to be complete.
  timers.advance(std::chrono::milliseconds(60));
  EXPECT_GT(route->barrierOpacity(), 0.3);
  EXPECT_LT(route->barrierOpacity(), 0.7);
  timers.advance(std::chrono::milliseconds(100));
  EXPECT_DOUBLE_EQ(route->barrierOpacity(), 1.0);
  // The point is outside the box, which starts at x 280 and ends at y 656 at the latest (96 +
  // 560), so the click lands on the barrier.
  QTest::mouseClick(route, Qt::LeftButton, {}, {20, 700});
  EXPECT_FALSE(TyCommandPalette::isOpen());
  EXPECT_EQ(log, (QStringList{"done"}));
}

TEST_F(Route, TheBarrierCarriesTheDismissLabelAndItsPressCloses) {
  auto* route = open(props(2));
  QAccessibleInterface* barrier = QAccessible::queryAccessibleInterface(route->barrier());
  ASSERT_NE(barrier, nullptr);
  EXPECT_EQ(barrier->text(QAccessible::Name), "Dismiss");
  EXPECT_EQ(barrier->role(), QAccessible::Button);
  EXPECT_EQ(route->barrier()->geometry(), route->rect());
  // Qt stacks sibling widgets in child order, later ones on top. The barrier fills the whole
  // route, so if it came after the box it would cover it and take its clicks.
  EXPECT_LT(route->children().indexOf(route->barrier()), route->children().indexOf(route->surface()))
      << "the box stays above the barrier";
  ASSERT_NE(barrier->actionInterface(), nullptr);
  barrier->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  settle();
  EXPECT_FALSE(TyCommandPalette::isOpen());
  EXPECT_EQ(log, (QStringList{"done"}));
}

}  // namespace
