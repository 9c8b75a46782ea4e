// The smaller desktop controls on real input: dropdown, inline editable
// text, drop target, context menu region and the in-window menu bar.
#include <gtest/gtest.h>

#include <QPointer>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QAccessible>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/cubic_bezier.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_about_dialog.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_breadcrumb_bar.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu_region.h"
#include "kits/tessary/ui/ty_shortcut_scope.h"
#include "kits/tessary/ui/ty_shortcuts_dialog.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "kits/tessary/ui/ty_drop_target.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_inline_editable.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_menu_bar.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kit_test_window.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

using vellumo::kits::kit_test::settle;

// Shared base for the tests below that need a window. Each one places a control in the window,
// sends real mouse or key events to it, calls settle() so that queued work and layout can finish,
// and then reads the control's state or asks openMenu() what is showing. A value checked before
// settle() is one the control has to deliver within the input event itself.
class Small : public vellumo::kits::kit_test::KitWindowTest {
 protected:
  void SetUp() override {
    KitWindowTest::SetUp();
    // A focus target at (600, 500), away from the controls that are meant to lose the focus to it.
    elsewhere = place(new QLineEdit, {600, 500, 100, 30});
  }
  // Walks all descendants of the window and returns the first popup that is not closed. The
  // isClosed() test matters because a closed popup can still sit in the widget tree. Null means no
  // menu is open, which several tests assert. Ask again after each close instead of keeping the
  // old pointer.
  TyMenuPopup* openMenu() {
    for (auto* w : window.findChildren<QWidget*>())
      if (auto* m = dynamic_cast<TyMenuPopup*>(w); m && !m->isClosed()) return m;
    return nullptr;
  }
  QLineEdit* elsewhere = nullptr;
};

// Entries and values differ here on purpose: value 2 appears at index 1 and again at index 2. The
// index, the highlight and the check marks therefore each have to settle that duplicate in their
// own way.
TEST_F(Small, DropdownOpensOnTheChosenEntryAndReportsTheNewValue) {
  auto* d = place(new TyDropdown, {10, 10, 220, 32});
  d->setFixedButtonWidth(220);
  d->setItems({{1, "One"}, {2, "Two"}, {2, "Two again"}, {3, "Three"}});
  d->setValue(2);
  QVariant chosen;
  d->setOnChanged([&](const QVariant& v) { chosen = v; });
  EXPECT_EQ(d->chosenIndex(), 1);  // the first of two equal values
  QTest::mouseClick(d, Qt::LeftButton);
  settle();
  TyMenuPopup* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->hasFocus());
  EXPECT_EQ(menu->highlighted(), 1);
  // The button is 220 wide, so a panel that merely copied the button's width would fail here.
  EXPECT_GE(menu->panelSize().width(), 300);  // at least the row minimum (and 220)
  // Check marks follow the value, not the index: both rows holding 2 are checked although
  // chosenIndex() names only the first.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(menu->row(1))->state().checked);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(menu->row(2))->state().checked);
  // The highlight starts at row 1, so two steps down pass the second "2" and reach row 3, whose
  // value is 3.
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(chosen, QVariant(3));
  settle();
  // Nothing chosen: the first entry takes the focus.
  d->setValue(99);
  // The value 99 matches no entry. The focus is put on the dropdown before opening so that the
  // check after Escape can show it coming back.
  d->setFocus();
  QTest::keyClick(d, Qt::Key_Space);
  settle();
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_EQ(openMenu()->highlighted(), 0);
  QTest::keyClick(openMenu(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(d->hasFocus());
  // An empty callback is what disables the dropdown; there is no separate switch in this test. The
  // items are still set, so the missing menu can only come from the callback.
  d->setOnChanged({});
  QTest::mouseClick(d, Qt::LeftButton);
  settle();
  EXPECT_EQ(openMenu(), nullptr);  // disabled
}

// Editing starts with a double click or F2 on display() and goes on in field(). It ends in one of
// three ways: Return submits, Escape discards, and losing the focus submits. The submitted list
// grows only when the trimmed text differs from the current one, so its size shows which endings
// counted.
TEST_F(Small, InlineEditableCommitsOnlyAChangedTrimmedText) {
  auto* e = place(new TyInlineEditable, {10, 10, 240, 30});
  e->setText("Notes");
  e->setPlaceholder("Untitled");
  std::vector<QString> submitted;
  e->setOnSubmitted([&](const QString& t) { submitted.push_back(t); });
  QTest::mouseDClick(e->display(), Qt::LeftButton);
  settle();
  ASSERT_TRUE(e->isEditing());
  EXPECT_TRUE(e->field()->hasFocus());
  EXPECT_EQ(e->field()->selectedText(), "Notes");
  // Opening the editor selects the whole text, so typing at once would replace it. End and Home
  // drop the selection first, and the field ends up holding " Notes  ", which trims back to
  // "Notes".
  QTest::keyClick(e->field(), Qt::Key_End);
  QTest::keyClicks(e->field(), "  ");
  QTest::keyClick(e->field(), Qt::Key_Home);
  QTest::keyClicks(e->field(), " ");
  QTest::keyClick(e->field(), Qt::Key_Return);  // equal after trimming
  settle();
  EXPECT_TRUE(submitted.empty());
  EXPECT_TRUE(e->display()->hasFocus());
  QTest::keyClick(e->display(), Qt::Key_F2);
  settle();
  // End again keeps the old text: the field becomes "Notes2 " and is submitted without its
  // trailing space.
  QTest::keyClick(e->field(), Qt::Key_End);
  QTest::keyClicks(e->field(), "2 ");
  QTest::keyClick(e->field(), Qt::Key_Return);
  // Checked before settle(), so the callback has to run during the key press.
  EXPECT_EQ(submitted, std::vector<QString>{"Notes2"});
  settle();
  QTest::keyClick(e->display(), Qt::Key_F2);
  settle();
  QTest::keyClicks(e->field(), "Thrown away");
  QTest::keyClick(e->field(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(e->isEditing());
  EXPECT_EQ(submitted.size(), 1u);
  EXPECT_TRUE(e->display()->hasFocus());
  QTest::keyClick(e->display(), Qt::Key_F2);
  settle();
  e->field()->clear();
  elsewhere->setFocus();  // leaving the field saves, even an empty text
  EXPECT_EQ(submitted.back(), "");
  // Read-only has to block both ways into editing, hence a double click and F2.
  e->setReadOnly(true);
  QTest::mouseDClick(e->display(), Qt::LeftButton);
  QTest::keyClick(e->display(), Qt::Key_F2);
  EXPECT_FALSE(e->isEditing());
}

// The drag is played by sending the events straight to the widget, without a platform drag
// session. The path and folder are created on disk because the target has to tell a file from a
// directory.
TEST_F(Small, DropTargetReportsTwoRealFilesInOrder) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.txt"), b = dir.filePath("photos");
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  ASSERT_TRUE(QDir().mkpath(b));
  auto* target = place(new TyDropTarget, {10, 10, 400, 300});
  std::vector<TyDroppedFile> got;
  QPointF at;
  int calls = 0;
  target->setOnDrop([&](const std::vector<TyDroppedFile>& files, QPointF p) {
    got = files;
    at = p;
    ++calls;
  });
  // The drag events keep only a pointer to this object, so it has to outlive them; it is declared
  // before them for that reason.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
  QDragEnterEvent enter(QPoint(50, 60), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(target->isDragging());
  // Leaving ends the dragging state without a report, so the drop further down needs a new enter
  // event first.
  QDragLeaveEvent leave;
  QApplication::sendEvent(target, &leave);
  EXPECT_FALSE(target->isDragging());
  EXPECT_EQ(calls, 0);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(50, 60), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_FALSE(target->isDragging());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], TyDroppedFile::of(a, false));
  EXPECT_EQ(got[0].name, "a.txt");
  // QUrl::fromLocalFile adds nothing that marks "photos" as a folder, so this flag has to come
  // from looking at the disk.
  EXPECT_TRUE(got[1].isDirectory);
  EXPECT_EQ(at, QPointF(50, 60));
  // The name is whatever follows the last slash: nothing for "/x/folder/", the whole text for
  // "plain", which has no slash.
  EXPECT_EQ(TyDroppedFile::of("/x/folder/", true).name, "");
  EXPECT_EQ(TyDroppedFile::of("plain", false).name, "plain");
  EXPECT_EQ(got[0].textForm(), "TyDroppedFile(" + a + ")");
  // While disabled, the same enter and drop events change nothing, and the count stays at the 1
  // left by the earlier drop.
  target->setDropEnabled(false);
  QApplication::sendEvent(target, &enter);
  EXPECT_FALSE(target->isDragging());
  QApplication::sendEvent(target, &drop);
  EXPECT_EQ(calls, 1);
}

// Opening depends on two things checked in turn: the region must have items, and the request must
// belong to it, either as a secondary click on it or as a key press with the focus inside.
TEST_F(Small, ContextMenuRegionOpensOnSecondaryClickAndKeysInside) {
  auto* region = place(new TyContextMenuRegion, {10, 10, 300, 200});
  auto* inner = new QLineEdit(region);
  inner->setGeometry(10, 10, 100, 30);
  inner->show();
  // The point (150, 150) is in the region's own coordinates and misses the line edit, which covers
  // 10 to 110 by 10 to 40. The click therefore lands on the region itself.
  QTest::mouseClick(region, Qt::RightButton, {}, {150, 150});
  settle();
  EXPECT_EQ(openMenu(), nullptr);  // no items: nothing
  region->setItems({TyMenuItem{.label = "Edit option", .onSelected = [] {}}});
  QTest::mouseClick(region, Qt::RightButton, {}, {150, 150});
  settle();
  ASSERT_NE(openMenu(), nullptr);
  QTest::keyClick(openMenu(), Qt::Key_Escape);
  settle();
  elsewhere->setFocus();
  QTest::keyClick(elsewhere, Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(openMenu(), nullptr);  // focus outside the region
  QTest::mouseClick(region, Qt::LeftButton, {}, {150, 150});
  settle();
  EXPECT_EQ(openMenu(), nullptr);  // a primary click is an ordinary click
}

// Runs one bar through three setMenus() calls: a first set with a disabled menu, new entries under
// the same titles, and new titles. The middle step must keep the button objects while changing
// what they open.
TEST_F(Small, InWindowMenuBarShowsMenusAndDropsProvidedItems) {
  auto* bar = new TyMenuBar;
  int undone = 0;
  bar->setMenus({TySubmenu{.label = "Edit",
                           .items = {TyProvidedMenuItem{TyProvidedMenuItemType::services},
                                     TyMenuItem{.label = "Undo", .onSelected = [&] { ++undone; }, .shortcut = TyShortcut::primary(Qt::Key_Z)},
                                     TyMenuDivider{}, TyProvidedMenuItem{TyProvidedMenuItemType::hide}}},
                 TySubmenu{.label = "Window", .items = {TyMenuItem{.label = "Zoom"}}, .enabled = false}});
  auto* content = new QWidget;
  QWidget* column = place(TyMenuBar::wrap(bar, content), {0, 0, 800, 600});
  settle();
  // QRect::bottom() is the last row inside the rectangle, so the content starts exactly one below
  // it when the two touch.
  EXPECT_EQ(content->geometry().top(), bar->geometry().bottom() + 1);
  ASSERT_EQ(bar->buttons().size(), 2u);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::MenuBar);
  QTest::mouseClick(bar->buttons()[0], Qt::LeftButton);
  settle();
  TyMenuPopup* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // Of the four entries under Edit, the two provided ones and the divider add no row.
  EXPECT_EQ(menu->rowCount(), 1);  // Undo only
  // Return works without an arrow key first, so the menu opens with its first row highlighted.
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(undone, 1);
  settle();
  QTest::mouseClick(bar->buttons()[1], Qt::LeftButton);
  settle();
  EXPECT_EQ(openMenu(), nullptr);

  // New entries under the same titles keep the buttons and open what they hold now.
  const std::vector<TyInteractive*> buttons = bar->buttons();
  int redone = 0;
  // The titles and their order match the first call; only the entries change, and Window loses its
  // disabled flag.
  bar->setMenus({TySubmenu{.label = "Edit",
                           .items = {TyMenuItem{.label = "Undo", .onSelected = [&] { ++undone; }},
                                     TyMenuItem{.label = "Redo", .onSelected = [&] { ++redone; }}}},
                 TySubmenu{.label = "Window", .items = {TyMenuItem{.label = "Zoom"}}}});
  // Compares pointers, not labels: the very same button objects must survive the update.
  EXPECT_EQ(bar->buttons(), buttons);
  QTest::mouseClick(bar->buttons()[0], Qt::LeftButton);
  settle();
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->rowCount(), 2);
  // One step up lands on Redo, the last of the two rows.
  QTest::keyClick(menu, Qt::Key_Up);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(redone, 1);
  settle();
  QTest::mouseClick(bar->buttons()[1], Qt::LeftButton);
  settle();
  menu = openMenu();
  ASSERT_NE(menu, nullptr) << "the menu enabled since opens";
  QTest::keyClick(menu, Qt::Key_Escape);
  settle();

  // With other titles the bar goes from two buttons to one. Pointers taken from buttons() earlier
  // should not be used after such a change.
  bar->setMenus({TySubmenu{.label = "Bearbeiten", .items = {TyMenuItem{.label = "Rückgängig"}}}});
  ASSERT_EQ(bar->buttons().size(), 1u);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bar->buttons()[0])->text(QAccessible::Name), "Bearbeiten")
      << "new titles, new buttons";
  (void)column;
}

}  // namespace

namespace {

// Binding the same key twice replaces the first action instead of adding a second, so size() stays
// 1 and only the later counter moves.
TEST_F(Small, ShortcutScopeActsWhileTheFocusIsInsideAndTheLastBindingWins) {
  auto* area = place(new QWidget, {10, 10, 300, 100});
  auto* inside = new QLineEdit(area);
  inside->show();
  // The scope is attached to the surrounding widget, yet it acts when a child of that widget holds
  // the focus.
  auto* scope = new TyShortcutScope(area);
  int first = 0, second = 0;
  scope->bind(TyShortcut::primary(Qt::Key_B), [&] { ++first; });
  scope->bind(TyShortcut::primary(Qt::Key_B), [&] { ++second; });
  EXPECT_EQ(scope->size(), 1u);
  inside->setFocus();
  // Qt maps ControlModifier to the Command key on macOS by default, so this press can stand for
  // the primary shortcut there too.
  QTest::keyClick(inside, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(inside->text().isEmpty());
  elsewhere->setFocus();
  QTest::keyClick(elsewhere, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(second, 1);
}

// Covers where the panel goes, how tall it gets and what closes it. The height follows the content
// plus 2, up to the maximum passed to open(): here 360, and 100 for the last popover.
TEST_F(Small, AnchoredPopoverUnrollsBelowItsAnchorAndFlipsNearTheBottom) {
  EXPECT_EQ(TyAnchoredPopoverRoute::reveal(1), std::make_pair(1.0, 1.0));
  // The two parts run at different speeds: at 0.3 the first curve is read at 0.3, while the second
  // is already read at 0.5.
  const auto [h, o] = TyAnchoredPopoverRoute::reveal(0.3);
  EXPECT_DOUBLE_EQ(h, CubicBezier({0.05, 0.7, 0.1, 1.0}).transform(0.3));
  EXPECT_DOUBLE_EQ(o, CubicBezier::easeOut().transform(0.5));
  auto* button = place(new QWidget, {100, 100, 80, 30});
  auto* content = new QWidget;
  content->setMinimumHeight(200);
  QVariant result;
  auto* popover = TyAnchoredPopoverRoute::open(button, content, 320, 360, "Filter", [&](const QVariant& r) { result = r; });
  settle();
  // The anchor spans 100 to 130 vertically, so a top of 134 leaves a gap of 4. The left edges line
  // up.
  EXPECT_EQ(popover->surface()->geometry().topLeft(), QPoint(100, 134));
  EXPECT_EQ(popover->surface()->width(), 320);
  EXPECT_EQ(popover->surface()->height(), 202);
  // finish() hands its value to the callback at once; no settle() comes in between.
  popover->finish(7);
  EXPECT_EQ(result, QVariant(7));
  // Content that asks for more room after it opened (rows that arrived
  // later) gets it, up to the popover's maximum.
  auto* growing = new QWidget;
  growing->setMinimumHeight(100);
  auto* grown = TyAnchoredPopoverRoute::open(button, growing, 320, 360, "Filter");
  settle();
  EXPECT_EQ(grown->surface()->height(), 102);
  growing->setMinimumHeight(250);
  settle();
  EXPECT_EQ(grown->surface()->height(), 252);
  // A content minimum of 500 would need 502, so the maximum of 360 takes over.
  growing->setMinimumHeight(500);
  settle();
  EXPECT_EQ(grown->surface()->height(), 360);
  grown->finish({});
  settle();
  // Below this anchor a panel of 202 would run from 594 to 796. It has to end above the anchor's
  // top edge at 560 instead.
  auto* low = place(new QWidget, {100, 560, 80, 30});
  auto* tall = new QWidget;
  tall->setMinimumHeight(200);
  auto* flipped = TyAnchoredPopoverRoute::open(low, tall, 320, 360, "Filter");
  settle();
  EXPECT_LT(flipped->surface()->geometry().bottom(), 560);

  // A press on the panel's own content stays there; one outside closes it.
  bool closed = false;
  // Guarded pointer, because closing the popover may delete it; QPointer then turns null instead
  // of dangling.
  QPointer<TyAnchoredPopoverRoute> open =
      TyAnchoredPopoverRoute::open(button, new QWidget, 320, 100, "Filter", [&](const QVariant&) { closed = true; });
  settle();
  QTest::mouseClick(open->surface()->content(), Qt::LeftButton, {}, QPoint(10, 10));
  settle();
  EXPECT_FALSE(closed);
  // This click goes to the route widget itself, near its bottom right corner and away from the
  // panel, so it counts as outside.
  QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().bottomRight() - QPoint(4, 4));
  settle();
  EXPECT_TRUE(closed);
}

TEST_F(Small, AboutDialogClosesOnEnterAndShowsItsLines) {
  auto* d = TyAboutDialog::open(elsewhere, nullptr, {"Vellumo", "Notes that stay yours", "Version 1.0 (42)", {}, "Made with care"});
  settle();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(d)->text(QAccessible::Name), "Vellumo");
  EXPECT_EQ(d->surfaceGeometry().width(), 400);
  ASSERT_EQ(d->actionButtons().size(), 1u);
  EXPECT_TRUE(d->actionButtons()[0]->isDefault());
  // The dialog itself has the focus, not its button, so Return has to be passed on to the default
  // action.
  EXPECT_TRUE(d->hasFocus());
  QTest::keyClick(d, Qt::Key_Return);
  settle();
  // A null current route shows that the dialog has left the overlay host and is not merely hidden.
  EXPECT_EQ(OverlayHost::of(&window)->currentRoute(), nullptr);
}

}  // namespace

namespace {

// The numbers are step indices, and -1 marks the place of the overflow button. Up to four steps
// nothing is hidden. With eight, the first and the last two stay, which leaves 1 to 5 hidden.
TEST(TyBreadcrumbLayout, CollapsesFromFiveStepsToFirstOverflowAndTheLastTwo) {
  EXPECT_EQ(TyBreadcrumbLayout::of(4).shown, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(TyBreadcrumbLayout::of(4).hidden.empty());
  EXPECT_EQ(TyBreadcrumbLayout::of(5).shown, (std::vector<int>{0, -1, 3, 4}));
  EXPECT_EQ(TyBreadcrumbLayout::of(5).hidden, (std::vector<int>{1, 2}));
  EXPECT_EQ(TyBreadcrumbLayout::of(8).hidden, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(TyBreadcrumbLayout::of(1).shown, (std::vector<int>{0}));
}

TEST(TyBreadcrumbLayout, WidthsKeepNaturalSizesUntilTheRowIsTooNarrowThenCapTheLongest) {
  // Two labels of 40 and 200 around a 16-wide separator, each shrinking to 24.
  const std::vector<TyBreadcrumbItemWidth> items{{40, 24, true}, {16, 16, false}, {200, 24, true}};
  struct Case {
    const char* name;
    double available;
    std::vector<double> widths;
  };
  // The natural total is 40 + 16 + 200 = 256. With 200 available the 56 missing come off the
  // longest label alone, giving 144. With 66 the separator keeps 16 and the remaining 50 is split
  // into two caps of 25. With 10 both labels stop at 24, so the result is wider than the room
  // offered.
  const std::vector<Case> cases{
      {"room to spare", 600, {40, 16, 200}},
      {"exactly enough", 256, {40, 16, 200}},
      {"only the long label gives way", 200, {40, 16, 144}},
      {"both share the room under one cap", 66, {25, 16, 25}},
      {"never below the least width", 10, {24, 16, 24}},
  };
  for (const Case& c : cases) EXPECT_EQ(TyBreadcrumbLayout::widths(items, c.available), c.widths) << c.name;
  // Fixed items alone never shrink.
  EXPECT_EQ(TyBreadcrumbLayout::widths({{30, 30, false}, {16, 16, false}}, 20), (std::vector<double>{30, 16}));
}

TEST_F(Small, BreadcrumbStepsTakeTheirNaturalWidthAndOnlyTheLongestElideWhenNarrow) {
  auto* bar = place(new TyBreadcrumbBar, {10, 10, 900, 28});
  bar->setSteps({TyBreadcrumb{"Home", [] {}}, TyBreadcrumb{"Quarterly planning for the research group", [] {}},
                 TyBreadcrumb{"Plan", {}}});
  settle();
  // Three steps give five items: labels at 0, 2 and 4, separators at 1 and 3.
  const std::vector<QWidget*> items = bar->items();
  ASSERT_EQ(items.size(), 5u);
  std::vector<int> natural;
  // An item's natural width is read from its maximum width, which stays the same while the bar is
  // resized. Comparing width() with it later tells whether a label was cut.
  for (QWidget* item : items) natural.push_back(item->maximumWidth());
  int whole = 0;
  for (const int w : natural) whole += w;
  EXPECT_EQ(bar->sizeHint().width(), whole);
  struct Case {
    const char* name;
    int barWidth;
    bool longCut;   // the long middle label is narrower than its text
    bool shortCut;  // "Home" or "Plan" is
  };
  const std::vector<Case> cases{
      {"wide bar", 900, false, false},
      {"exactly the path", whole, false, false},
      {"a little short", whole - 60, true, false},
      {"very narrow", 120, true, true},
  };
  for (const Case& c : cases) {
    bar->resize(c.barWidth, 28);
    settle();
    EXPECT_EQ(items[2]->width() < natural[2], c.longCut) << c.name;
    EXPECT_EQ(items[0]->width() < natural[0] || items[4]->width() < natural[4], c.shortCut) << c.name;
    // Separators keep their size; the row never runs past the bar.
    EXPECT_EQ(items[1]->width(), 16) << c.name;
    EXPECT_EQ(items[3]->width(), 16) << c.name;
    // Below the bar's minimum size the labels can shrink no further and the row may stick out, so
    // the right edge is checked only from that width up.
    if (c.barWidth >= bar->minimumSizeHint().width()) {
      EXPECT_LE(items[4]->geometry().right(), c.barWidth - 1) << c.name;
    }
    // Neighbours must touch without gap or overlap; right() is the last column inside an item,
    // hence the + 1.
    for (std::size_t i = 1; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->x(), items[i - 1]->geometry().right() + 1) << c.name << " item " << i;
    }
  }
  // The overflow button keeps its size as well.
  bar->setSteps({TyBreadcrumb{"A much longer first step", [] {}}, TyBreadcrumb{"B", [] {}}, TyBreadcrumb{"C", [] {}},
                 TyBreadcrumb{"Another long step", [] {}}, TyBreadcrumb{"The current page with a long title", {}}});
  // Five steps bring in the overflow button, and 160 is tight enough to put the long labels under
  // pressure.
  bar->resize(160, 28);
  settle();
  ASSERT_NE(bar->overflowButton(), nullptr);
  EXPECT_EQ(bar->overflowButton()->width(), bar->overflowButton()->maximumWidth());
}

TEST_F(Small, BreadcrumbOverflowOpensTheHiddenStepsAndASecondClickCloses) {
  auto* bar = place(new TyBreadcrumbBar, {10, 10, 600, 28});
  std::vector<QString> went;
  // The label is copied into the callback because the parameter is gone by the time the step is
  // clicked. The list is captured by reference so that the test sees the entries.
  auto step = [&](QString label) { return TyBreadcrumb{label, [&went, label] { went.push_back(label); }}; };
  bar->setSteps({step("Home"), step("Projects"), TyBreadcrumb{"Drafts", {}}, step("2026"), step("Plan")});
  settle();
  ASSERT_NE(bar->overflowButton(), nullptr);
  EXPECT_EQ(bar->stepButton(4), nullptr);  // the last step is never clickable
  // stepButton() takes the index in the full path, not the visible position: 3 is "2026", although
  // only Home and the overflow button stand before it.
  ASSERT_NE(bar->stepButton(3), nullptr);
  QTest::mouseClick(bar->stepButton(3), Qt::LeftButton);
  EXPECT_EQ(went, std::vector<QString>{"2026"});
  QTest::mouseClick(bar->overflowButton(), Qt::LeftButton);
  settle();
  TyMenuPopup* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // Steps 1 and 2, Projects and Drafts, are the hidden ones. A step without a callback still gets
  // its row, only disabled.
  ASSERT_EQ(menu->rowCount(), 2);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(menu->row(1))->state().disabled);  // Drafts has no onTap
  QTest::mouseClick(bar->overflowButton(), Qt::LeftButton);  // closes, does not reopen
  settle();
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bar->overflowButton())->text(QAccessible::Name), "Show full path");
}

}  // namespace

namespace {

TEST(TyShortcutGroup, FiltersDescriptionsIgnoringCaseAndDropsEmptyGroups) {
  const std::vector<TyShortcutGroup> groups{
      {"Editing", {{"Undo", TyShortcut::primary(Qt::Key_Z)}, {"Bold text", TyShortcut::primary(Qt::Key_B)}}},
      {"Navigation", {{"Open search", TyShortcut::primary(Qt::Key_K)}}}};
  // A query of spaces trims to nothing and leaves all groups in place.
  EXPECT_EQ(TyShortcutGroup::filter(groups, "   ").size(), 2u);
  // The query is trimmed and compared without case, so it finds "Bold text". Undo drops out of the
  // same group, and Navigation disappears because no entry is left in it.
  const auto bold = TyShortcutGroup::filter(groups, " BOLD ");
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_EQ(bold[0].title, "Editing");
  ASSERT_EQ(bold[0].entries.size(), 1u);
  EXPECT_TRUE(TyShortcutGroup::filter(groups, "ctrl").empty());  // never the key text
}

// A group title counts as a line of its own and is shown only while one of its entries matches.
// The lines are read right after typing, so filtering has to happen within the key event.
TEST_F(Small, ShortcutsDialogNarrowsTheRowsAsYouType) {
  auto* d = TyShortcutsDialog::open(elsewhere, {{"Editing", {{"Undo", TyShortcut::primary(Qt::Key_Z)}}},
                                                {"Navigation", {{"Open search", TyShortcut::primary(Qt::Key_K)}}}});
  settle();
  EXPECT_TRUE(d->filterField()->editor()->hasFocus());
  EXPECT_EQ(d->shownLines(), (QStringList{"Editing", "Undo", "Navigation", "Open search"}));
  QTest::keyClicks(d->filterField()->editor(), "SEARCH");
  EXPECT_EQ(d->shownLines(), (QStringList{"Navigation", "Open search"}));
  // The letter is added to the text already typed, making "SEARCHx", which matches no description.
  // The list then shows a single message line instead of being empty.
  QTest::keyClicks(d->filterField()->editor(), "x");
  EXPECT_EQ(d->shownLines(), QStringList{"Nothing found"});
}

}  // namespace
