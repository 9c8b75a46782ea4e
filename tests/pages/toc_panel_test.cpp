// The table of contents over a long page that is still being laid out.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "editor/document/document_nodes.h"
#include "editor/document/editor_node.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/page_editor_view.h"
#include "pages/ui/toc_panel.h"
#include "platform/clock.h"

namespace vellumo {
namespace {

// `count` blocks, every tenth a heading; 3,000 are about 110,000 px long.
std::vector<Block> longOutline(int count = 3000) {
  std::vector<Block> blocks;
  for (int i = 0; i < count; ++i) {
    Block block;
    block.uid = "b" + std::to_string(100000 + i);
    block.pageUid = "page";
    block.sortKey = "a" + std::to_string(100000 + i);
    block.type = i % 10 == 0 ? "heading2" : "paragraph";
    block.text = BlockText({TextRun((i % 10 == 0 ? "Part " : "Line ") + std::to_string(i) + " of a long page")});
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// Scrolling a screen at a time with nothing run between the frames: the
// heading at the reading line is found among what the frames laid out,
// without laying out the rest of the page for it.
TEST(TocPanelTest, TheActiveHeadingFollowsAFirstScrollWithoutLayingOutThePage) {
  EditorController controller("page", EditorHost{}, SystemClock::instance());
  controller.load(longOutline());
  PageEditorView view(controller, PageEditorConfig{}, PageEditorCallbacks{});
  view.resize(700, 500);
  view.show();
  QCoreApplication::processEvents();
  controller.ensureComplete();  // the whole page in the document, laid out as far as shown
  TocPanel toc(controller, view);
  ASSERT_EQ(toc.entries().size(), 300u);
  const QTextDocument& document = controller.document().document();
  auto* layout = document.documentLayout();
  QScrollBar* bar = view.verticalScrollBar();
  bar->setRange(0, 1'000'000);  // the reported size arrives through the event loop only
  const int height = view.viewport()->height();
  for (int screen = 1; screen <= 60; ++screen) {
    SCOPED_TRACE(screen);
    const int top = screen * height + 37;
    bar->setValue(top);
    view.viewport()->repaint();
    // The last heading that starts at or above the reading line.
    const qreal line = top + TocPanel::kThreshold;
    QTextBlock last;
    std::optional<std::string> expected;
    for (QTextBlock block = document.begin(); block.isValid() && block.layout()->lineCount() > 0;
         block = block.next()) {
      last = block;
      if (layout->blockBoundingRect(block).top() <= line &&
          block.blockFormat().stringProperty(NodeFormat::kBlockType) == QLatin1String("header2")) {
        expected = stripDashes(DocumentNodes::idOf(block));
      }
    }
    EXPECT_EQ(toc.activeUid(), expected);
    EXPECT_LT(layout->blockBoundingRect(last).bottom(), top + height + 8000);
  }
}

// A hundred headings: far more bars and rows than the room below the panel
// holds. The column shows the part around the active bar, and the unfolded
// list opens at the active heading and scrolls to the last one, which a
// click then reveals.
TEST(TocPanelTest, ManyHeadingsStayWithinTheRoomAndTheListScrollsToEveryOne) {
  EditorController controller("page", EditorHost{}, SystemClock::instance());
  controller.load(longOutline(1000));
  PageEditorView view(controller, PageEditorConfig{}, PageEditorCallbacks{});
  view.resize(700, 500);
  view.show();
  QCoreApplication::processEvents();
  controller.ensureComplete();
  TocPanel toc(controller, view, &view);
  toc.setReducedMotion(true);
  toc.setAvailableHeight(300);
  toc.adjustSize();
  toc.show();
  toc.setExpanded(false);  // whatever the pointer did as it was shown
  ASSERT_EQ(toc.entries().size(), 100u);
  const QRect bars = toc.rect().adjusted(0, TocPanel::kInset, 0, -TocPanel::kInset);
  const auto activeIndex = [&] {
    for (int i = 0; i < int(toc.entries().size()); ++i) {
      if (toc.entries()[i].blockUid == toc.activeUid()) return i;
    }
    return -1;
  };
  EXPECT_LE(toc.height(), 300);
  EXPECT_EQ(activeIndex(), 0);
  EXPECT_TRUE(bars.contains(toc.barRect(0)));

  // At the end of the page one of the last bars is the active one, and shown.
  QScrollBar* bar = view.verticalScrollBar();
  controller.document().document().documentLayout()->blockBoundingRect(controller.document().document().lastBlock());
  QCoreApplication::processEvents();
  bar->setValue(bar->maximum());
  toc.updateActive();
  const int last = activeIndex();
  ASSERT_GE(last, 95);
  EXPECT_TRUE(bars.contains(toc.barRect(last)));
  EXPECT_FALSE(bars.intersects(toc.barRect(0)));

  // Unfolded there: the active row is in the list, within the room.
  toc.setExpanded(true);
  EXPECT_LE(toc.height(), 300);
  const QRect list = toc.rect().adjusted(0, TocPanel::kInset, 0, -TocPanel::kInset);
  EXPECT_TRUE(list.contains(toc.rowRect(last)));
  EXPECT_GT(toc.listOffset(), 0);

  // The wheel scrolls it back to the first row and no further, and down again.
  const auto wheel = [&](int notches) {
    const QPointF at = toc.hoveredRow() >= 0 ? QPointF(toc.rowRect(toc.hoveredRow()).center()) : QPointF(20, 20);
    QWheelEvent event(at, toc.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&toc, &event);
  };
  for (int i = 0; i < 60; ++i) wheel(1);
  EXPECT_EQ(toc.listOffset(), 0);
  EXPECT_TRUE(list.contains(toc.rowRect(0)));
  for (int i = 0; i < 60; ++i) wheel(-1);
  EXPECT_EQ(toc.listOffset(), toc.maxListOffset());

  // A click on a row scrolled into view reveals its heading.
  wheel(2);
  int target = -1;
  for (int i = 99; i >= 0 && target < 0; --i) {
    if (list.contains(toc.rowRect(i)) && toc.rowRect(i).top() < list.center().y()) target = i;
  }
  ASSERT_GE(target, 0);
  ASSERT_LT(target, 99);
  // The row under the pointer is drawn over its hover fill; the wheel
  // brings another row under it.
  const QPoint pointer = toc.rowRect(target).center();
  QMouseEvent move(QEvent::MouseMove, QPointF(pointer), toc.mapToGlobal(QPointF(pointer)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&toc, &move);
  EXPECT_EQ(toc.hoveredRow(), target);
  const QImage drawn = toc.grab().toImage();
  const auto fill = [&](int row) { return drawn.pixel(toc.rowRect(row).left() + 3, toc.rowRect(row).center().y()); };
  EXPECT_NE(fill(target), fill(target + 1));
  EXPECT_EQ(fill(target + 1), fill(target - 1));
  wheel(-1);
  EXPECT_GT(toc.hoveredRow(), target);
  EXPECT_TRUE(toc.rowRect(toc.hoveredRow()).contains(pointer));
  wheel(1);
  ASSERT_EQ(toc.hoveredRow(), target);
  QTest::mouseClick(&toc, Qt::LeftButton, Qt::NoModifier, toc.rowRect(target).center());
  EXPECT_FALSE(toc.expanded());
  EXPECT_EQ(toc.activeUid(), toc.entries()[target].blockUid);
}

}  // namespace
}  // namespace vellumo
