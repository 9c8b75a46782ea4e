// The tree view on real input, offscreen: Tab into the tree, the keys, the
// owner's expansion round trip, clicks on rows and chevrons, middle and
// context clicks, trailing actions on active rows, a parent cycle logged
// once, and a 10,000-row tree that paints only what is in view.
#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "../kit_test_window.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "support/recording_log_sink.h"

using namespace vellumo::kits;

namespace {

using vellumo::kits::kit_test::settle;

// A fixture that plays the owner of the tree. It holds the roots, children, expanded set and
// selection, and rebuild() passes them to the view with callbacks that append to `log`. Keys and
// mouse events go to the view, whose wish to expand or collapse comes back through
// onExpansionChanged, changes `expanded` and rebuilds. A test that alters the model itself has to
// call rebuild() afterwards. The opening rows are a, a1, a2, b, c at indices 0 to 4.
class Tree : public vellumo::kits::kit_test::KitWindowTest {
 protected:
  void SetUp() override {
    KitWindowTest::SetUp();
    before = place(new QPushButton("before"), {10, 10, 80, 24});
    scroll = place(new QScrollArea, {10, 40, 300, 330});  // ten rows of 33
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);  // as the sidebar's: the rows take the focus
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tree = new TyTreeView;
    layout->addWidget(tree);
    // The stretch takes the spare height: five rows need only 5 * 33 = 165 of the viewport's 330.
    layout->addStretch();
    scroll->setWidget(column);
    roots = {"a", "b", "c"};
    children["a"] = {"a1", "a2"};
    children["b"] = {"b1"};
    expanded = {"a"};
    rebuild();
    settle();
  }
  // Hands over `roots` and `selected` as they stand at the call, so a later change to either needs
  // another call. The lambdas read `children` and `expanded` each time the view asks.
  void rebuild() {
    TyTreeViewProps p;
    p.source.roots = roots;
    // QHash::value gives an empty vector for an unknown item without inserting it, so an item with
    // no entry is a leaf.
    p.source.hasChildren = [this](const QString& i) { return !children.value(i).empty(); };
    p.source.isExpanded = [this](const QString& i) { return expanded.contains(i); };
    p.source.childrenOf = [this](const QString& i) { return children.value(i); };
    // Runs inside the view's own callback, so build() is entered again from there. The set changes
    // first, so that the rebuilt rows see the new state.
    p.onExpansionChanged = [this](const QString& i, bool open) {
      log << QString(open ? "expand " : "collapse ") + i;
      if (open) expanded.insert(i);
      else expanded.remove(i);
      if (ownerRebuilds) rebuild();
    };
    p.rowPainter = [this](QPainter& painter, const QRectF& box, const TyTreeRow& row) {
      // Counts painted rows, so a test can tell how much of a long tree was drawn.
      ++painted;
      painter.drawText(box, Qt::AlignVCenter, row.item);
    };
    p.trailingBuilder = [](const TyTreeRow& row) {
      auto* add = new QPushButton("+");
      // The name carries the item, as in "add-a1", so a test can find the button of one row.
      add->setObjectName("add-" + row.item);
      return std::vector<QWidget*>{add};
    };
    p.selected = selected;
    p.onActivate = [this](const QString& i) { log << "open " + i; };
    p.onSecondaryActivate = [this](const QString& i) { log << "open in new tab " + i; };
    p.onContextMenu = [this](const QString& i, QPoint at) {
      log << "menu " + i;
      // The point arrives in global coordinates. Mapping it back to the tree makes the expected
      // value independent of where the window stands.
      menuAt = tree->mapFromGlobal(at);
    };
    p.rowHeight = 33;
    p.semanticLabel = "Pages";
    tree->build(std::move(p));
  }
  // A point near the middle of a row: index 3 gives y = 3 * 33 + 16 = 115. The factor has to match
  // p.rowHeight, and the default x lies well right of the chevrons that the tests click at x 16.
  QPoint rowPoint(int index, int x = 120) { return QPoint(x, index * 33 + 16); }
  QString focused() { return tree->focusedItem().value_or("<none>"); }
  void key(int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(tree, Qt::Key(k), m); }

  QPushButton* before = nullptr;
  QScrollArea* scroll = nullptr;
  TyTreeView* tree = nullptr;
  std::vector<QString> roots;
  QHash<QString, std::vector<QString>> children;
  QSet<QString> expanded;
  std::optional<QString> selected;
  bool ownerRebuilds = true;
  QStringList log;
  QPoint menuAt;
  int painted = 0;
};

TEST_F(Tree, TabLandsOnTheTabStopAndTheKeysWalkTheRows) {
  // a- | a1 | a2 | b+ | c
  selected = QString("b");
  rebuild();
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(tree->hasFocus());
  EXPECT_EQ(focused(), "b");  // no focused row yet: the selected one
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), "c");
  key(Qt::Key_Down);  // the last row: stays
  EXPECT_EQ(focused(), "c");
  key(Qt::Key_Home);
  EXPECT_EQ(focused(), "a");
  key(Qt::Key_Up);
  EXPECT_EQ(focused(), "a");
  key(Qt::Key_End);
  EXPECT_EQ(focused(), "c");
  // With Alt, Control or Meta the arrows pass on.
  key(Qt::Key_Up, Qt::AltModifier);
  key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(focused(), "c");
  // Neither Tab nor the walk through the rows may activate or expand anything.
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(Tree, RightExpandsThroughTheOwnerThenMovesToTheFirstChildAndLeftGoesBack) {
  tree->setFocus();
  tree->moveFocusTo(3);  // b
  settle();
  key(Qt::Key_Right);
  EXPECT_EQ(log, (QStringList{"expand b"}));
  EXPECT_EQ(focused(), "b");  // only the wish; focus stays
  // The owner has rebuilt with b open by now, so the same key finds a first child and moves there
  // instead of asking again.
  key(Qt::Key_Right);
  EXPECT_EQ(focused(), "b1");
  key(Qt::Key_Right);  // a leaf: consumed, nothing
  EXPECT_EQ(focused(), "b1");
  key(Qt::Key_Left);
  EXPECT_EQ(focused(), "b");
  key(Qt::Key_Left);
  EXPECT_EQ(log.last(), "collapse b");
  key(Qt::Key_Left);  // a collapsed root: nothing
  EXPECT_EQ(focused(), "b");
  // Two entries in all: the moves, the Right on the leaf and the Left on the collapsed root
  // reported nothing.
  EXPECT_EQ(log.size(), 2);
}

TEST_F(Tree, EnterActivatesAndThePrimaryModifierOpensInANewTab) {
  tree->setFocus();
  tree->moveFocusTo(1);
  key(Qt::Key_Return);
  // The keypad's Enter brings its own modifier, so Control has to be recognised next to it and not
  // as the sole modifier.
  key(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  // The last argument marks the event as an auto-repeat, which is why it is built by hand instead
  // of with keyClick.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(tree, &repeat);  // holding Enter activates once
  EXPECT_EQ(log, (QStringList{"open a1", "open in new tab a1"}));
}

TEST_F(Tree, ShiftF10OpensTheMenuTwentyFourPointsInAtTheRowsMiddle) {
  tree->setFocus();
  tree->moveFocusTo(2);
  key(Qt::Key_F10);
  EXPECT_TRUE(log.isEmpty());
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(log, (QStringList{"menu a2"}));
  // That is (28, 82): 24 in from the row's left edge, itself 4 inside the tree, and 16 below the
  // top of row 2 at y 66.
  EXPECT_EQ(menuAt, QPoint(4 + 24, 2 * 33 + 16));
  key(Qt::Key_Menu);
  EXPECT_EQ(log.size(), 2);
}

TEST_F(Tree, ClicksActivateChevronsToggleAndMiddleAndContextClicksDoTheirOwn) {
  QTest::mouseClick(tree, Qt::LeftButton, {}, rowPoint(1));
  EXPECT_EQ(focused(), "a1");
  EXPECT_TRUE(tree->hasFocus());
  // Row 4 is c only while b is collapsed, so this click has to come before the chevron's. Opening
  // b puts b1 at index 4, while rows 0 and 2, used further down, keep their places.
  QTest::mouseClick(tree, Qt::LeftButton, Qt::ControlModifier, rowPoint(4));
  // The chevron of "b" (depth 0): 4 + 4 .. 24.
  QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(4 + 4 + 8, 3 * 33 + 16));
  QTest::mousePress(tree, Qt::MiddleButton, {}, rowPoint(0));
  EXPECT_EQ(log.size(), 3);  // the middle button acts on release
  QTest::mouseRelease(tree, Qt::MiddleButton, {}, rowPoint(0));
  QTest::mouseClick(tree, Qt::RightButton, {}, rowPoint(2));
  EXPECT_EQ(log, (QStringList{"open a1", "open in new tab c", "expand b", "open in new tab a", "menu a2"}));
  // The context click also moved the focus to its row.
  EXPECT_EQ(focused(), "a2");
}

TEST_F(Tree, TheChevronTurnsAQuarterOver120Milliseconds) {
  EXPECT_DOUBLE_EQ(tree->chevronAngle("b"), 0);
  EXPECT_DOUBLE_EQ(tree->chevronAngle("a"), 90);
  QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(16, 3 * 33 + 16));
  timers.advance(std::chrono::milliseconds(60));
  // Half of the 120 ms has passed, so the turn is near half of 90 degrees, with 10 degrees of
  // leeway.
  EXPECT_NEAR(tree->chevronAngle("b"), 45, 10);
  // 60 + 80 = 140 ms is past the end of the turn, so the angle must be exactly 90.
  timers.advance(std::chrono::milliseconds(80));
  EXPECT_DOUBLE_EQ(tree->chevronAngle("b"), 90);
}

TEST_F(Tree, CollapsingTheFocusedRowsAncestorForgetsItAndTheTabStopFallsBack) {
  selected = QString("c");
  rebuild();
  tree->setFocus();
  tree->moveFocusTo(2);  // a2
  // Closing a removes the rows a1 and a2, and with a2 the focused row. The tab stop then falls
  // back in steps: the selected row, without a selection the first row, and without rows nothing.
  expanded.remove("a");
  rebuild();
  EXPECT_FALSE(tree->focusedItem());
  EXPECT_EQ(tree->tabStop(), "c");
  selected.reset();
  rebuild();
  EXPECT_EQ(tree->tabStop(), "a");
  roots.clear();
  rebuild();
  EXPECT_EQ(tree->tabStop(), std::nullopt);
  EXPECT_EQ(tree->focusPolicy(), Qt::NoFocus);  // Tab does not stop in an empty tree
}

TEST_F(Tree, HoverShowsTheTrailingActionsAndFocusInsideKeepsThem) {
  EXPECT_FALSE(tree->trailingOf("a1"));
  QMouseEvent move(QEvent::MouseMove, QPointF(rowPoint(1)), tree->mapToGlobal(QPointF(rowPoint(1))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tree, &move);
  QWidget* actions = tree->trailingOf("a1");
  ASSERT_TRUE(actions);
  EXPECT_TRUE(actions->isVisible());
  // The actions keep about 12 clear of the tree's right edge, 4 outside the row and 8 within it.
  EXPECT_LE(actions->geometry().right(), tree->width() - 4 - 8 + 1);
  auto* add = actions->findChild<QPushButton*>("add-a1");
  ASSERT_TRUE(add);
  add->setFocus();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tree, &leave);
  // Comparing pointers shows that the same widget stays, so the focused button is not replaced
  // under the user.
  EXPECT_EQ(tree->trailingOf("a1"), actions);  // still shown while focused
  before->setFocus();
  settle();
  EXPECT_FALSE(tree->trailingOf("a1"));
}

TEST_F(Tree, AParentCycleShowsEachItemOnceAndIsLoggedOnce) {
  vellumo::testing::LogCapture capture;
  children["a2"] = {"a"};  // a -> a2 -> a
  expanded.insert("a2");
  rebuild();
  // The second build walks the same cycle, and the log must still hold a single entry for it.
  rebuild();
  QStringList items;
  for (const auto& r : tree->rows().rows) items << r.item;
  EXPECT_EQ(items, (QStringList{"a", "a1", "a2", "b", "c"}));
  const auto entries = capture.entries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "kits/tree-item-repeated"), 1);
}

TEST_F(Tree, AssistiveTechnologyReadsTheRowsAndUsesTheirActions) {
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tree);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->role(), QAccessible::Tree);
  EXPECT_EQ(view->text(QAccessible::Name), "Pages");
  ASSERT_GE(view->childCount(), 5);  // a- | a1 | a2 | b+ | c
  QAccessibleInterface* a = view->child(0);
  EXPECT_EQ(a->role(), QAccessible::TreeItem);
  EXPECT_EQ(a->text(QAccessible::Name), "a");
  EXPECT_TRUE(a->state().expanded);
  EXPECT_EQ(view->indexOfChild(a), 0);
  QAccessibleInterface* b = view->child(3);
  EXPECT_TRUE(b->state().collapsed);
  auto* actions = b->actionInterface();
  ASSERT_TRUE(actions);
  ASSERT_EQ(actions->actionNames().size(), 2);
  EXPECT_EQ(actions->localizedActionName(actions->actionNames()[1]), "Expand");
  actions->doAction(QAccessibleActionInterface::toggleAction());
  // Opening b added its child at index 4, below a1, so child 1 is still a1.
  view->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(log, (QStringList{"expand b", "open a1"}));
  EXPECT_EQ(view->child(1)->actionInterface()->actionNames().size(), 1);  // a leaf: press only
  EXPECT_TRUE(view->child(1)->state().focused);
  // Row 1 starts at y 33 and is inset by 4, and the accessible rectangle is in screen coordinates.
  EXPECT_EQ(view->child(1)->rect().topLeft(), tree->mapToGlobal(QPoint(4, 33)));
}

TEST_F(Tree, TenThousandRowsPaintOnlyWhatIsInViewAndEndScrollsToTheLast) {
  roots.clear();
  for (int i = 0; i < 10000; ++i) roots.push_back(QStringLiteral("p%1").arg(i));
  rebuild();
  settle();
  EXPECT_EQ(tree->height(), 10000 * 33);
  painted = 0;
  scroll->viewport()->grab();
  EXPECT_GT(painted, 0);
  // The viewport of 330 holds ten rows of 33, or parts of eleven when scrolled between rows, so 12
  // leaves one to spare.
  EXPECT_LE(painted, 12);
  tree->setFocus();
  tree->moveFocusTo(0);
  key(Qt::Key_End);
  EXPECT_EQ(focused(), "p9999");
  EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
  key(Qt::Key_Home);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
  for (int i = 0; i < 300; ++i) {
    // The first press is plain and the other 299 are auto-repeats, as from a held key. Each must
    // move one row, from p0 to p300.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), i > 0);
    QApplication::sendEvent(tree, &down);
  }
  EXPECT_EQ(focused(), "p300");
  const int top = 300 * 33, offset = scroll->verticalScrollBar()->value();
  // Row 300 spans 9900 to 9933 and must lie wholly inside the viewport after the walk.
  EXPECT_GE(top, offset);
  EXPECT_LE(top + 33, offset + scroll->viewport()->height());
}

}  // namespace
