// The block gutter over a real page editor view: hovering shows the buttons
// beside the block, the handle moves blocks by dragging and opens nothing
// when dragged, "+" opens a slash menu that takes the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QTest>

#include "editor/input/ui/slash_menu.h"
#include "editor/document/block_geometry.h"
#include "editor/ui/block_decorations.h"
#include "editor/ui/block_gutter.h"
#include "editor/ui/page_editor_view.h"
#include "editor_fixture.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::storedBlock;

class BlockGutterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.reset();
    EditorHost host;
    host.timers = &timers;
    controller = std::make_unique<EditorController>("page", host, clock);
    controller->load({storedBlock("b1", "a0", "paragraph", "First"), storedBlock("b2", "a1", "paragraph", "Second"),
                      storedBlock("b3", "a2", "paragraph", "Third")});
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    view = new PageEditorView(*controller, {}, {}, {}, window.get());
    view->setGeometry(0, 0, 800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
  }
  void TearDown() override { window.reset(); }
  // The middle of block `index`, in the viewport.
  QPoint middleOf(int index) const {
    const QTextBlock block = controller->document().blockAt(index);
    const QRectF rect = controller->document().document().documentLayout()->blockBoundingRect(block);
    return QPoint(int(rect.left() + block.blockFormat().leftMargin() + 20), int(rect.center().y()));
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (int i = 0; i < controller->document().nodeCount(); ++i) {
      out.push_back(controller->document().blockAt(i).text().toStdString());
    }
    return out;
  }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<QWidget> window;
  PageEditorView* view = nullptr;
};

TEST_F(BlockGutterTest, HoveringABlockOrItsMarginShowsTheButtonsBesideIt) {
  BlockGutter& gutter = view->gutter();
  // With the focus the caret's block has the buttons; without it, none.
  view->setFocus();
  EXPECT_EQ(gutter.servedBlock(), "b1");
  view->clearFocus();
  EXPECT_FALSE(gutter.buttons()->isVisible());
  QTest::mouseMove(view->viewport(), middleOf(1));
  ASSERT_TRUE(gutter.buttons()->isVisible());
  EXPECT_EQ(gutter.servedBlock(), "b2");
  const QRect row = gutter.buttons()->geometry();
  // No room on the left of the text here: the buttons keep to the view's edge.
  EXPECT_EQ(row.left(), 0);
  EXPECT_LE(std::abs(row.center().y() - middleOf(1).y()), 4);
  // The left margin beside the third block (under its buttons, as they come).
  QTest::mouseMove(view->viewport(), QPoint(2, middleOf(2).y()));
  timers.advance(150ms);
  EXPECT_EQ(gutter.servedBlock(), "b3");
  // The pointer leaves the page and the buttons.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(view->viewport(), &leave);
  QCoreApplication::sendEvent(gutter.buttons(), &leave);
  timers.advance(150ms);
  EXPECT_FALSE(gutter.buttons()->isVisible());
}

TEST_F(BlockGutterTest, TheButtonsStandLeftOfABlocksBulletOrBox) {
  window.reset();
  controller = std::make_unique<EditorController>("page", EditorHost{.timers = &timers}, clock);
  controller->load({storedBlock("b1", "a0", "paragraph", "First"), storedBlock("b2", "a1", "bulleted", "Item", 1),
                    storedBlock("b3", "a2", "todo", "Task", 1), storedBlock("b4", "a3", "quote", "Said")});
  window = std::make_unique<QWidget>();
  window->resize(800, 600);
  view = new PageEditorView(*controller, {}, {}, {}, window.get());
  view->setGeometry(0, 0, 800, 600);
  view->setViewportInsets(100);  // room for the buttons
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    QTest::mouseMove(view->viewport(), middleOf(index));
    ASSERT_TRUE(view->gutter().buttons()->isVisible());
    const QTextBlock block = controller->document().blockAt(index);
    // Where the block starts in the view: its bullet, box, bar or text.
    const double blockLeft = 100 + BlockGeometry::markerLeft(block);
    const QRect row = view->gutter().buttons()->geometry();
    EXPECT_EQ(row.left(), int(blockLeft) - 60);
    EXPECT_LE(row.right(), blockLeft);
  }
  const QRectF box = BlockDecorations::checkArea(controller->document().blockAt(2), 20);
  QTest::mouseMove(view->viewport(), middleOf(2));
  EXPECT_LT(view->gutter().buttons()->geometry().right(), 100 + box.left());
}

TEST_F(BlockGutterTest, DraggingTheHandleMovesTheBlockAndAClickDoesNot) {
  const struct {
    int block;
    int dropAt;  // the block whose top half the handle is dropped on; -1: below the last
    std::vector<std::string> order;
  } cases[] = {
      {2, 0, {"Third", "First", "Second"}},
      {0, -1, {"Second", "Third", "First"}},
      {1, 2, {"First", "Second", "Third"}},  // its own place
  };
  for (const auto& c : cases) {
    SetUp();
    BlockGutter& gutter = view->gutter();
    QTest::mouseMove(view->viewport(), middleOf(c.block));
    kits::TyIconButton* handle = gutter.handle();
    ASSERT_TRUE(handle->isVisible());
    const QPoint start = handle->rect().center();
    const QPoint target = c.dropAt < 0 ? middleOf(2) + QPoint(0, 8) : middleOf(c.dropAt) - QPoint(0, 6);
    const QPoint inHandle = handle->mapFromGlobal(view->viewport()->mapToGlobal(target));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(inHandle), handle->mapToGlobal(QPointF(inHandle)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &move);
    EXPECT_TRUE(gutter.dropLine()->isVisible());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inHandle);
    EXPECT_EQ(texts(), c.order);
    EXPECT_FALSE(gutter.dropLine()->isVisible());
    TearDown();
  }
}

TEST_F(BlockGutterTest, PlusOpensASlashMenuThatTakesTheKeys) {
  BlockGutter& gutter = view->gutter();
  QTest::mouseMove(view->viewport(), middleOf(0));
  QTest::mouseClick(gutter.addButton(), Qt::LeftButton);
  ASSERT_NE(gutter.slashMenu(), nullptr);
  EXPECT_TRUE(gutter.slashMenu()->hasFocus());
  QTest::keyClick(gutter.slashMenu(), Qt::Key_Down);
  QTest::keyClick(gutter.slashMenu(), Qt::Key_Return);  // Heading 1, after the first block
  EXPECT_EQ(gutter.slashMenu(), nullptr);
  EXPECT_EQ(texts(), (std::vector<std::string>{"First", "", "Second", "Third"}));
  EXPECT_EQ(controller->draftForNodeId(DocumentNodes::idOf(controller->document().blockAt(1)))->type, "heading1");

  QTest::mouseMove(view->viewport(), middleOf(2));
  QTest::mouseClick(gutter.addButton(), Qt::LeftButton);
  ASSERT_NE(gutter.slashMenu(), nullptr);
  QTest::keyClick(gutter.slashMenu(), Qt::Key_Escape);
  EXPECT_EQ(gutter.slashMenu(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(controller->document().nodeCount(), 4);
}

}  // namespace
}  // namespace vellumo
