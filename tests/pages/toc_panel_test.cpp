// The table of contents over a long page that is still being laid out.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "editor/document/document_nodes.h"
#include "editor/document/editor_node.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/page_editor_view.h"
#include "pages/ui/toc_panel.h"
#include "platform/clock.h"

namespace vellumo {
namespace {

// 3,000 blocks, every tenth a heading; about 110,000 px long.
std::vector<Block> longOutline() {
  std::vector<Block> blocks;
  for (int i = 0; i < 3000; ++i) {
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

}  // namespace
}  // namespace vellumo
