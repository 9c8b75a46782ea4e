// The views of image and file blocks on a long page: made once, kept in
// place through edits elsewhere without looking at the whole page again,
// dropped with their blocks and made again when undo brings them back.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/attachment_slots.h"
#include "editor/ui/page_editor_view.h"
#include "editor/ui/page_object_handler.h"
#include "editor_fixture.h"
#include "platform/clock.h"
#include "view_fixture.h"

namespace vellumo {
namespace {

using testing::storedBlock;

const std::string kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string uidOf(int i) {
  const std::string n = std::to_string(i);
  return "b" + std::string(31 - n.size(), '0') + n;
}

// 1,000 blocks; images at 10 and 900, a file at 500.
std::vector<Block> pageWithPictures() {
  std::vector<Block> blocks;
  for (int i = 0; i < 1000; ++i) {
    const std::string key = std::string("b") + kDigits[10 + i / 62] + kDigits[i % 62];
    if (i == 10 || i == 900) {
      blocks.push_back(storedBlock(uidOf(i), key, "image", "", 0, R"({"att":"picture-)" + std::to_string(i) + R"("})"));
    } else if (i == 500) {
      blocks.push_back(storedBlock(uidOf(i), key, "file", "", 0, R"({"att":"report"})"));
    } else {
      blocks.push_back(storedBlock(uidOf(i), key, "paragraph", "line " + std::to_string(i)));
    }
  }
  return blocks;
}

QTextBlock blockOf(const QTextDocument& document, const std::string& uid) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (stripDashes(DocumentNodes::idOf(block)) == uid) return block;
  }
  return {};
}

TEST(AttachmentSlotsTest, EditsElsewhereLookOnlyAtTheirBlocksAndTheViewsFollowTheirs) {
  EditorController controller("page", EditorHost{}, SystemClock::instance());
  controller.load(pageWithPictures());
  int made = 0;
  PageEditorCallbacks callbacks;
  callbacks.attachmentBlock = [&made](AttachmentBlockInput, QWidget* parent) {
    ++made;
    auto* view = new QWidget(parent);
    view->setFixedHeight(120);
    return view;
  };
  auto view = testing::shownView(controller, {}, std::move(callbacks));
  controller.ensureComplete();  // the later parts' blocks come without the document's signals
  QTextDocument& document = controller.document().document();
  document.documentLayout()->blockBoundingRect(document.lastBlock());  // all laid out
  AttachmentSlots& attachments = *view->attachmentSlots();
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  settle();
  ASSERT_EQ(attachments.count(), 3u);
  ASSERT_EQ(made, 3);
  const auto placedAtItsBlock = [&](int i) {
    QWidget* shown = attachments.viewOf(uidOf(i));
    const QTextBlock block = blockOf(document, uidOf(i));
    if (shown == nullptr || !block.isValid()) return false;
    const qreal top = block.layout()->position().y() - view->verticalScrollBar()->value();
    return std::abs(shown->y() - top) <= PageObjectHandler::kEmbedSpace + 1;
  };
  EXPECT_TRUE(placedAtItsBlock(10));

  // Enter and typing in block 200: only the edited blocks are looked at,
  // and the views below moved with the new block.
  const auto inDocument = [&](int i) { return attachments.viewOf(uidOf(i))->y() + view->verticalScrollBar()->value(); };
  const int before900 = inDocument(900);
  testing::placeCaretIn(*view, blockOf(document, uidOf(200)), 2);
  QTest::keyClick(view.get(), Qt::Key_Return);
  QTest::keyClicks(view.get(), "new words");
  settle();
  EXPECT_LE(attachments.lastLookedAt(), 3);
  EXPECT_EQ(made, 3);
  for (int i : {10, 500, 900}) EXPECT_TRUE(placedAtItsBlock(i)) << i;
  EXPECT_GT(inDocument(900), before900);

  // The file block deleted goes with its view; undo brings both back.
  const QTextBlock file = blockOf(document, uidOf(500));
  QTextCursor cursor(file.previous());
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.setPosition(file.position() + file.length() - 1, QTextCursor::KeepAnchor);
  view->setTextCursor(cursor);
  QTest::keyClick(view.get(), Qt::Key_Backspace);
  settle();
  EXPECT_EQ(attachments.viewOf(uidOf(500)), nullptr);
  EXPECT_EQ(attachments.count(), 2u);
  EXPECT_LE(attachments.lastLookedAt(), 3);
  controller.handleIntent(UndoIntent{});
  settle();
  ASSERT_NE(attachments.viewOf(uidOf(500)), nullptr);
  EXPECT_TRUE(placedAtItsBlock(500));
  EXPECT_EQ(made, 4);
  EXPECT_TRUE(placedAtItsBlock(900));
}

}  // namespace
}  // namespace vellumo
