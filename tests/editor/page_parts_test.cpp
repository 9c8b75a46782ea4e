// A long page opens with a first part of its blocks and gets the rest on
// later turns of the event loop. Typing inside a block built so far lands at
// once and keeps its undo steps while the rest comes in, and so do blocks
// split or joined among those built; a block added below the last one
// built, a move, or whatever acts on the page as a whole (a remote change,
// a flash, a close) completes it first; both give exactly the batches and
// blocks a page built whole gives. Parts appended without an edit are no
// change and no undo step, and what is worked out per block (hidden blocks)
// covers them.
#include <gtest/gtest.h>

#include <functional>

#include <QInputMethodEvent>
#include <QTest>

#include "editor/engine/page_parts.h"
#include "editor_fixture.h"
#include "store/sort_key/sort_key.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::storedBlock;

constexpr int kLong = 1200;
// Each later part comes a part's wait after the one before: time for all.
constexpr auto kAllParts = EditorController::kPartDelay * kLong;

std::string uidAt(int i) {
  const std::string number = std::to_string(i);
  return "b" + std::string(31 - number.size(), '0') + number;
}

// Headings, to-dos, lists below paragraphs and collapsed toggles with
// children, all through the page.
std::vector<Block> longPage(int n) {
  const auto keys = SortKey::spread(n);
  std::vector<Block> blocks;
  for (int i = 0; i < n; ++i) {
    const std::string text = "Line " + std::to_string(i);
    const std::string& key = keys[std::size_t(i)];
    switch (i % 40) {
      case 0: blocks.push_back(storedBlock(uidAt(i), key, "heading2", "Heading " + std::to_string(i))); break;
      case 10: blocks.push_back(storedBlock(uidAt(i), key, "toggle", text, 0, R"({"collapsed":true})")); break;
      case 11:
      case 12: blocks.push_back(storedBlock(uidAt(i), key, "paragraph", text, 1)); break;
      case 13: blocks.push_back(storedBlock(uidAt(i), key, "bulleted", text, 2)); break;
      case 20: blocks.push_back(storedBlock(uidAt(i), key, "todo", text, 0, R"({"checked":false})")); break;
      case 21: blocks.push_back(storedBlock(uidAt(i), key, "bulleted", text, 1)); break;
      default: blocks.push_back(storedBlock(uidAt(i), key, "paragraph", text)); break;
    }
  }
  return blocks;
}

class PagePartsTest : public testing::EditorTest {
 protected:
  testing::ManualTimerSource timers{clock};

  // A controller over the long page, built in parts or (with a block to
  // reveal) whole, with a text field over its document.
  struct Opened {
    std::unique_ptr<EditorController> controller;
    std::unique_ptr<QTextEdit> edit;
    std::unique_ptr<TextEditBinding> binding;
    std::vector<BlockChangeBatch> batches;
    ChangeStream<BlockChangeBatch>::Subscription subscription;
  };
  std::unique_ptr<Opened> openLong(bool whole) {
    auto opened = std::make_unique<Opened>();
    EditorHost withTimers;
    withTimers.timers = &timers;
    opened->controller = std::make_unique<EditorController>("page", withTimers, clock);
    const auto blocks = longPage(kLong);
    for (const auto& block : blocks) storedUids.push_back(block.uid);
    opened->controller->load(blocks, whole ? std::optional(uidAt(0)) : std::nullopt);
    Opened* raw = opened.get();
    opened->subscription =
        opened->controller->changes().subscribe([raw](const BlockChangeBatch& batch) { raw->batches.push_back(batch); });
    opened->edit = std::make_unique<QTextEdit>();
    opened->binding = std::make_unique<TextEditBinding>(*opened->edit, *opened->controller);
    return opened;
  }
  std::vector<std::string> draftsOf(EditorController& c) {
    std::vector<std::string> out;
    for (const auto& d : c.sync().draftsFor()) {
      out.push_back(nameOf(d.uid) + " " + d.type + " " + std::to_string(d.depth) + " " + d.sortKey + " " +
                    d.text.toJsonText() + " " + d.props.dump());
    }
    return out;
  }
  static void caretAtEndOf(Opened& o, int block) {
    const QTextBlock b = o.controller->document().blockAt(block);
    QTextCursor cursor(b);
    cursor.setPosition(b.position() + b.length() - 1);
    o.edit->setTextCursor(cursor);
  }
};

TEST_F(PagePartsTest, AFirstPartOfWholeSubtreesThenTheRestWithoutAnyEditOrUndoStep) {
  auto parts = openLong(false);
  EditorController& c = *parts->controller;
  const int first = c.document().nodeCount();
  EXPECT_FALSE(c.isComplete());
  EXPECT_GE(first, int(PageParts::kFirstPart));
  EXPECT_LT(first, kLong / 2);
  EXPECT_EQ(c.blockCount(), kLong);
  std::vector<int> starts;
  auto watch = c.watchAppended([&](int from) { starts.push_back(from); });
  timers.advance(kAllParts);

  EXPECT_TRUE(c.isComplete());
  EXPECT_EQ(c.document().nodeCount(), kLong);
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts.front(), first);
  const auto page = longPage(kLong);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // Each part starts at a top-level block and keeps far under a frame's work.
    EXPECT_EQ(page[std::size_t(starts[i])].depth, 0) << starts[i];
    const int end = i + 1 < starts.size() ? starts[i + 1] : kLong;
    EXPECT_LE(end - starts[i], int(PageParts::kPartMax));
  }
  EXPECT_TRUE(parts->batches.empty());
  EXPECT_FALSE(c.document().canUndo());
  EXPECT_FALSE(c.formatState().canUndo);

  auto whole = openLong(true);
  EXPECT_TRUE(whole->controller->isComplete());
  EXPECT_EQ(c.document().nodes(), whole->controller->document().nodes());
  // The toggles of the late parts hide their children as those of the first.
  EXPECT_EQ(c.hiddenBlocks(), whole->controller->hiddenBlocks());
  EXPECT_TRUE(c.hiddenBlocks().contains(QString::fromStdString(uidAt(kLong - 40 + 12))));
  for (int i : {11, kLong - 40 + 11}) {
    EXPECT_FALSE(c.document().blockAt(i).isVisible()) << i;
  }
  EXPECT_EQ(draftsOf(c), draftsOf(*whole->controller));
}

TEST_F(PagePartsTest, WhateverActsOnTheHalfBuiltPageCompletesItFirstAndMatchesAWholeBuild) {
  const std::string late = uidAt(kLong - 3);
  struct Case {
    const char* name;
    // Given the index of the last block of the first part.
    std::function<void(Opened&, int)> act;
    bool undoable;
  };
  const Case cases[] = {
      {"an intent at the caret",
       [](Opened& o, int) {
         caretAtEndOf(o, 2);
         o.controller->handleIntent(InsertTextIntent{"typed"});
       },
       true},
      {"Enter at the end of the last block built",
       [](Opened& o, int lastBuilt) {
         caretAtEndOf(o, lastBuilt);
         QTest::keyClick(o.edit.get(), Qt::Key_Return);
       },
       false},
      {"a remote change of a late block",
       [](Opened& o, int) {
         Block changed = longPage(kLong)[kLong - 3];
         changed.text = BlockText::fromJson(nlohmann::ordered_json::parse(R"([{"t":"from afar"}])"));
         o.controller->applyRemote({changed}, {uidAt(kLong - 5)});
       },
       false},
      {"a flash of a late block", [late](Opened& o, int) { EXPECT_TRUE(o.controller->flashBlock(late)); }, false},
      {"moving a block to the end", [](Opened& o, int) {
         o.controller->handleIntent(MoveBlockToIntent{uidAt(1), kLong});
       }, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto parts = openLong(false);
    auto whole = openLong(true);
    const auto before = draftsOf(*whole->controller);
    ASSERT_FALSE(parts->controller->isComplete());
    const int lastBuilt = parts->controller->document().nodeCount() - 1;
    row.act(*parts, lastBuilt);
    EXPECT_TRUE(parts->controller->isComplete());
    row.act(*whole, lastBuilt);
    EXPECT_EQ(parts->controller->document().nodeCount(), whole->controller->document().nodeCount());
    EXPECT_EQ(described(parts->batches), described(whole->batches));
    EXPECT_EQ(draftsOf(*parts->controller), draftsOf(*whole->controller));
    EXPECT_EQ(parts->controller->hiddenBlocks(), whole->controller->hiddenBlocks());
    if (row.undoable) {
      parts->controller->handleIntent(UndoIntent{});
      EXPECT_EQ(draftsOf(*parts->controller), before) << "after undo";
    }
    // Nothing is left to append later.
    const auto count = parts->controller->document().nodeCount();
    timers.advance(kAllParts);
    EXPECT_EQ(parts->controller->document().nodeCount(), count);
  }
}

TEST_F(PagePartsTest, TypingSplittingAndJoiningAmongTheBlocksBuiltLandAtOnceAndTheRestComesAfterWithTheirUndoStepsKept) {
  struct Case {
    const char* name;
    // Given the index of the last block of the first part.
    std::function<void(Opened&, int)> type;
    // Undone before the rest comes in, and redone after.
    bool undoneMeanwhile;
  };
  const Case cases[] = {
      {"letters typed into a text field that knows nothing of parts",
       [](Opened& o, int) {
         caretAtEndOf(o, 2);
         QTest::keyClicks(o.edit.get(), "abc");
       },
       false},
      {"an input method's text",
       [](Opened& o, int) {
         caretAtEndOf(o, 2);
         QInputMethodEvent commit;
         commit.setCommitString(QStringLiteral("é"));
         QCoreApplication::sendEvent(o.edit.get(), &commit);
       },
       false},
      {"Backspace inside a block",
       [](Opened& o, int) {
         caretAtEndOf(o, 5);
         QTest::keyClick(o.edit.get(), Qt::Key_Backspace);
       },
       false},
      {"Enter in the middle of a block",
       [](Opened& o, int) {
         const QTextBlock b = o.controller->document().blockAt(6);
         QTextCursor cursor(b);
         cursor.setPosition(b.position() + 3);
         o.edit->setTextCursor(cursor);
         QTest::keyClick(o.edit.get(), Qt::Key_Return);
       },
       false},
      {"Backspace joining two blocks",
       [](Opened& o, int) {
         o.edit->setTextCursor(QTextCursor(o.controller->document().blockAt(7)));
         QTest::keyClick(o.edit.get(), Qt::Key_Backspace);
       },
       false},
      {"letters typed into the last block built, then undone",
       [](Opened& o, int lastBuilt) {
         caretAtEndOf(o, lastBuilt);
         QTest::keyClicks(o.edit.get(), "xy");
       },
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto parts = openLong(false);
    auto whole = openLong(true);
    const auto before = draftsOf(*whole->controller);
    const int built = parts->controller->document().nodeCount();
    ASSERT_FALSE(parts->controller->isComplete());
    // Acted on the same block of both; the half-built page did not wait.
    row.type(*parts, built - 1);
    EXPECT_NEAR(parts->controller->document().nodeCount(), built, 1);
    EXPECT_FALSE(parts->controller->isComplete());
    ASSERT_TRUE(parts->controller->document().canUndo());
    if (row.undoneMeanwhile) {
      parts->controller->document().undo();
      ASSERT_TRUE(parts->controller->document().canRedo());
    }
    timers.advance(kAllParts);
    ASSERT_TRUE(parts->controller->isComplete());
    // What the key did is the same step on the whole page, and the saves
    // are those of the page built whole.
    row.type(*whole, built - 1);
    if (row.undoneMeanwhile) {
      EXPECT_TRUE(parts->controller->document().canRedo());
      parts->controller->handleIntent(RedoIntent{});
    }
    // (A new block's id is fresh on each page: drafts name it "new".)
    EXPECT_EQ(draftsOf(*parts->controller), draftsOf(*whole->controller));
    if (!row.undoneMeanwhile) {
      EXPECT_EQ(described(parts->batches), described(whole->batches));
    }
    EXPECT_EQ(parts->controller->hiddenBlocks(), whole->controller->hiddenBlocks());
    // Undo takes back exactly the typing, with every block of the page left.
    EXPECT_TRUE(parts->controller->formatState().canUndo);
    parts->controller->handleIntent(UndoIntent{});
    EXPECT_EQ(draftsOf(*parts->controller), before);
    EXPECT_EQ(parts->controller->document().nodeCount(), kLong);
    EXPECT_FALSE(parts->controller->document().canUndo());
    parts->controller->handleIntent(RedoIntent{});
    EXPECT_EQ(draftsOf(*parts->controller), draftsOf(*whole->controller));
  }
}

TEST_F(PagePartsTest, DisposingStopsTheRestAndAShortPageIsBuiltWhole) {
  auto parts = openLong(false);
  const int first = parts->controller->document().nodeCount();
  ASSERT_GT(timers.pendingCount(), 0u);
  parts->controller->dispose();
  EXPECT_EQ(timers.pendingCount(), 0u);
  timers.advance(10ms);
  EXPECT_EQ(parts->controller->document().nodeCount(), first);
  parts.reset();

  EditorHost withTimers;
  withTimers.timers = &timers;
  EditorController shortPage("page", withTimers, clock);
  shortPage.load(longPage(int(PageParts::kWholeUpTo)));
  EXPECT_TRUE(shortPage.isComplete());
  EXPECT_EQ(shortPage.document().nodeCount(), int(PageParts::kWholeUpTo));
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace vellumo
