// The editor over the real store: a thousand random edits with saves
// interleaved end with the database holding exactly the document's blocks,
// with the search index and links agreeing; reading positions in the meta
// table.
#include <gtest/gtest.h>

#include <random>

#include <QTextBlock>
#include <QTextCursor>

#include "editor/document/document_nodes.h"
#include "editor/engine/block_save_queue.h"
#include "editor/engine/editor_controller.h"
#include "editor/engine/open_editor_cache.h"
#include "editor/engine/page_parts.h"
#include "editor/engine/reading_positions.h"
#include "model/blocks/inline_content.h"
#include "model/blocks/stable_json.h"
#include "model/search_text/search_refs.h"
#include "store/engine/meta_store.h"
#include "store/sort_key/sort_key.h"
#include "store/write/block_store.h"
#include "store/write/link_index.h"
#include "store/write/save_blocks.h"
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

// Sets up a page to edit and two pages for mentions and page links to point at. The tests write
// through `saver` or the meta store and read back from the database, so what they compare is what
// was really stored and not what the editor remembers.
class EditorStoreTest : public testing::WritePathTest {
 protected:
  void SetUp() override {
    WritePathTest::SetUp();
    insertPage("page1", "Durable");
    insertPage("target1", "Target one");
    insertPage("target2", "Target two");
    // Comes after the base SetUp because it dereferences `context` and `unitOfWork`, which have to
    // exist by then.
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
  }
  // The "v" column of every row of `sql`.
  std::set<std::string> textsOf(const std::string& sql) {
    // The query must name its column `v`. The result is a set, so row order and repeated values
    // play no part in the comparisons.
    return run([sql](SqlSession& s) {
      std::set<std::string> out;
      for (const auto& row : s.select(sql)) out.insert(row.text("v"));
      return out;
    });
  }
  std::vector<Block> storedBlocks() {
    return run([](SqlSession& s) { return BlockStore::blocksOfPage(s, "page1"); });
  }

  // Declared before `saver`, which is built with it, so it is destroyed after it.
  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
  testing::ManualTimerSource timers{clock};
};

// One line per block for comparing drafts with stored rows. The sort key is left out here; the
// test checks the keys separately and relies on the order of the lists.
std::string described(const Block& b) {
  return b.uid + "|" + b.type + "|" + std::to_string(b.depth) + "|" + b.text.toJsonText() + "|" + stableJsonOfMap(b.props);
}

// Run over an empty page and over one long enough to open in parts, whose
// later parts are appended as the timers run between the edits.
class EditorStoreEditsTest : public EditorStoreTest, public ::testing::WithParamInterface<int> {
 protected:
  // Stores the blocks through the same saver that the editor's changes use later, because the
  // search index is compared with every stored block at the end. With 0 the page stays empty.
  void storeLongPage(int n) {
    if (n == 0) return;
    const auto keys = SortKey::spread(n);
    std::vector<Block> blocks;
    for (int i = 0; i < n; ++i) {
      Block block;
      const std::string number = std::to_string(i);
      // Pads to a fixed 32 characters: for 7 it is "s", 30 zeros and "7"; for 639, "s", 28 zeros
      // and "639".
      block.uid = "s" + std::string(31 - number.size(), '0') + number;
      block.pageUid = "page1";
      block.sortKey = keys[std::size_t(i)];
      // The heading test comes first and wins where both hold: 175 is divisible by 25 and also
      // leaves 4 when divided by 9, so it is a heading2. The depth follows the chosen type, which
      // keeps it at 0.
      block.type = i % 25 == 0 ? "heading2" : i % 9 == 4 ? "bulleted" : "paragraph";
      block.depth = block.type == "bulleted" ? 1 : 0;
      block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", "Stored " + number}}}));
      blocks.push_back(std::move(block));
    }
    awaitTask(saver->call(BlockChanges{.pageUid = "page1", .upserted = std::move(blocks), .removed = {}}));
  }
};

// The second value has to stay above `PageParts::kWholeUpTo`; otherwise both runs open their page
// whole and appending parts during edits goes untested.
INSTANTIATE_TEST_SUITE_P(Pages, EditorStoreEditsTest, ::testing::Values(0, 640));

// Edits change the document, the controller's changes feed the queue, and the queue saves through
// `saver`. At the end the drafts from the controller are the expected side and the database is the
// actual one.
TEST_P(EditorStoreEditsTest, AThousandRandomEditsReachTheDatabaseExactly) {
  storeLongPage(GetParam());
  EditorHost host;
  host.timers = &timers;
  EditorController controller("page1", host, clock);
  controller.load(storedBlocks());
  EXPECT_EQ(controller.isComplete(), GetParam() <= int(PageParts::kWholeUpTo));
  // `changes` is taken by value so that the coroutine owns it while the save is suspended.
  BlockSaveQueue queue("page1", [this](BlockChanges changes) -> QCoro::Task<void> {
    co_await saver->call(std::move(changes));
  }, timers);
  // Attached before the first edit, so the queue sees each change that the loop makes.
  queue.attach(controller.changes());
  EditorDocument& document = controller.document();
  // The fixed seed repeats the same edits on every run with one standard library. Another library
  // may map the same engine output to different numbers, so a failing step need not be the same
  // step elsewhere.
  std::mt19937 random(20261217);
  // Gives 0 to n - 1, so n must be at least 1.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Chosen for their edges: a letter beyond ASCII, an emoji that takes two UTF-16 units, a line
  // break that stays within a block, and pure spaces, which count as no text for the search index.
  const std::vector<std::string> snippets = {"a", "word ", "é", "😀", "line\nbreak", "  ", "Zed"};
  auto randomBlock = [&] { return document.blockAt(pick(document.nodeCount())); };
  auto caretIn = [&](const QTextBlock& block) {
    // A block's length includes its separator, so "word " has length 6 and the offsets run from 0
    // to 5, the end of the text. The lower limit of 1 keeps `pick` from getting 0.
    const int offset = pick(std::max(1, block.length()));
    const QString id = DocumentNodes::idOf(block);
    document.execute({edit::ChangeSelection{DocSelection{{id, offset}, {id, offset}}}});
  };
  auto uidOf = [&](const QTextBlock& block) { return stripDashes(DocumentNodes::idOf(block)); };

  for (int step = 0; step < 1000; ++step) {
    const int op = pick(100);
    // Picked afresh in each step, because an edit may remove or replace the block that an older
    // handle points to.
    QTextBlock block = randomBlock();
    if (op < 35) {  // typing
      // Leaving the step here also skips the draws for timers and flushes at the bottom of the
      // loop.
      if (!DocumentNodes::isTextBlock(block)) continue;
      caretIn(block);
      controller.handleIntent(InsertTextIntent{snippets[pick(int(snippets.size()))]});
    } else if (op < 50) {  // Enter
      if (!DocumentNodes::isTextBlock(block)) continue;
      // Edits through a plain text cursor and not through an intent, so the change has to be
      // picked up from the document itself.
      QTextCursor cursor(block);
      cursor.setPosition(block.position() + pick(block.length()));
      cursor.insertBlock();
    } else if (op < 58) {  // Backspace at a block's start
      // The first block has nothing before it to join, and joining is tried only when both sides
      // hold text.
      if (!block.previous().isValid() || !DocumentNodes::isTextBlock(block) ||
          !DocumentNodes::isTextBlock(block.previous())) {
        continue;
      }
      // A cursor made from a block stands at its start, so deleting the previous character removes
      // the separator and merges the two blocks.
      QTextCursor cursor(block);
      cursor.deletePreviousChar();
    } else if (op < 66) {
      // Draws up to one more than the node count, so targets past the last block come up as well:
      // with 3 nodes, 0 to 4.
      controller.handleIntent(MoveBlockToIntent{uidOf(block), pick(document.nodeCount() + 2)});
    } else if (op < 72) {
      controller.handleIntent(DeleteBlockIntent{uidOf(block)});
    } else if (op < 80) {
      // May take back an edit whose save has already finished, in which case the earlier state has
      // to be written again.
      controller.handleIntent(UndoIntent{});
    } else if (op < 84) {
      controller.handleIntent(RedoIntent{});
    } else if (op < 88) {
      caretIn(block);
      controller.handleIntent(pick(2) == 0 ? EditorIntent{IndentIntent{}} : EditorIntent{OutdentIntent{}});
    } else if (op < 92) {
      caretIn(block);
      const BlockType types[] = {BlockType::heading2, BlockType::todo, BlockType::callout, BlockType::paragraph,
                                 BlockType::divider, BlockType::code};
      // The number must match the length of `types`.
      controller.handleIntent(ConvertBlockIntent{types[pick(6)]});
    } else if (op < 96) {
      if (!DocumentNodes::isTextBlock(block)) continue;
      caretIn(block);
      // Together with the page links inserted below, this gives the link index something to hold
      // for the check at the end.
      controller.handleIntent(CompleteMentionIntent{pick(2) == 0 ? "target1" : "target2"});
    } else {
      caretIn(block);
      controller.handleIntent(InsertBlockIntent{
          BlockSpec::forType(BlockType::pageLink, 0, {}, nlohmann::ordered_json{{"page", "target2"}})});
    }
    // Saves interleave with the edits: debounces fire, some saves finish.
    if (pick(5) == 0) timers.advance(600ms);
    // Drawn apart from the advance above, so a step may do either, both or neither.
    if (pick(9) == 0) awaitTask(queue.flush());
  }
  while (queue.isSaving() || !queue.pendingUids().empty()) awaitTask(queue.flush());
  // Stops the test here, since after a failed save the differences below would only be its
  // consequences.
  ASSERT_NE(queue.status(), SaveStatus::failed);

  std::vector<std::string> expected;
  std::vector<std::string> keys;
  for (const auto& draft : controller.sync().draftsFor()) {
    if (draft.sortKey.empty()) continue;  // an untouched empty paragraph was never recorded
    expected.push_back(described(draft));
    keys.push_back(draft.sortKey);
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // With the sorted check above, this makes the keys strictly increasing, so ordering by key gives
  // one definite order, that of the document.
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  const auto stored = storedBlocks();
  std::vector<std::string> actual;
  for (const auto& block : stored) actual.push_back(described(block));
  EXPECT_EQ(actual, expected);
  // Keeps the comparison from passing on a page that the random edits have nearly emptied.
  EXPECT_GT(stored.size(), 5u);

  // The search index and the links agree with the stored blocks.
  run([](SqlSession& s) {
    // Full-text tables take commands as an insert into the column named after the table. This one
    // adds no row; it makes the statement fail if the index does not match its content.
    s.execute("INSERT INTO search_words(search_words) VALUES('integrity-check')");
    s.execute("INSERT INTO search_grams(search_grams) VALUES('integrity-check')");
    return 0;
  });
  std::set<std::string> expectedRefs;
  std::set<std::string> expectedLinks;
  for (const auto& block : stored) {
    // A block whose text is only spaces and line breaks gets no search row, so a paragraph holding
    // "  " is left out while "line\nbreak" is expected.
    if (!InlineContent::toPlainText(block.text).empty() &&
        InlineContent::toPlainText(block.text).find_first_not_of(" \n") != std::string::npos) {
      expectedRefs.insert(SearchRefs::blockRef(block.uid));
    }
    // Written in the same form as the query below builds it. Two mentions of one page in a block
    // count once.
    for (const auto& link : LinkIndex::linksOfBlock(block)) expectedLinks.insert(link.sourceBlockUid + ">" + link.targetPageUid);
  }
  EXPECT_EQ(textsOf("SELECT ref AS v FROM search_rows WHERE kind = 'b' AND page_uid = 'page1'"), expectedRefs);
  // Needs no filter by page, since page1 is the only page whose blocks this test saves.
  const auto links = textsOf("SELECT source_block_uid || '>' || target_page_uid AS v FROM links");
  EXPECT_EQ(links, expectedLinks);
  EXPECT_FALSE(expectedLinks.empty());
}

TEST_F(EditorStoreTest, ReadingPositionsKeepTheNewestHundredAndPruneUnreadableOnesFirst) {
  MetaStore meta(*db);
  ReadingPositions positions(meta, clock);
  // Times run from 1000 to 1098, which makes page0 the oldest readable position.
  for (int i = 0; i < 99; ++i) {
    awaitTask(meta.write("pos:page" + std::to_string(i), R"({"b":"blk","t":)" + std::to_string(1000 + i) + "}"));
  }
  awaitTask(meta.write("pos:broken", "not json"));
  // Its time is far later than the others, so if it were accepted it would survive as the newest.
  // It is gone after the save because a time written as a fraction counts as unreadable.
  awaitTask(meta.write("pos:fraction", R"({"b":"x","t":1.5e15})"));
  awaitTask(meta.write("other", "kept"));
  awaitTask(positions.save("fresh", "b1"));
  const auto all = awaitTask(meta.withPrefix());
  // The save brings the positions to 102: 99 readable, 2 unreadable and the fresh one. Dropping
  // the two unreadable leaves exactly 100, so page0 survives for now. The row "other" is neither
  // counted nor touched.
  EXPECT_EQ(all.size(), 100u);
  EXPECT_EQ(all.count("pos:broken"), 0u);
  EXPECT_EQ(all.count("pos:fraction"), 0u);
  EXPECT_EQ(all.count("pos:page0"), 1u);
  EXPECT_EQ(all.at("pos:fresh"), R"({"b":"b1","t":)" + std::to_string(clock.nowMs()) + "}");
  EXPECT_EQ(awaitTask(meta.read("other")), "kept");
  // Another save prunes the oldest readable one.
  awaitTask(positions.save("fresh2", "b2"));
  EXPECT_EQ(awaitTask(meta.withPrefix()).count("pos:page0"), 0u);

  EXPECT_EQ(awaitTask(positions.load("fresh")), "b1");
  EXPECT_EQ(awaitTask(positions.load("never")), std::nullopt);
  // Valid JSON, but the block uid is a number. Loading gives no position and logs one entry,
  // counted against the number logged before.
  awaitTask(meta.write("pos:numeric", R"({"b":42,"t":1})"));
  const auto before = log->codes("position").size();
  EXPECT_EQ(awaitTask(positions.load("numeric")), std::nullopt);
  EXPECT_EQ(log->codes("position").size(), before + 1);
}

// Plays two program runs over one meta table: the first saves the position of a shown page, the
// second opens the page with a reveal waiting.
TEST_F(EditorStoreTest, ThePagesShownWhenTheProgramEndsOpenAtTheirReadingPositionsNextTime) {
  MetaStore meta(*db);
  std::vector<Block> page;
  for (int i = 0; i < 3; ++i) {
    Block block;
    block.uid = "blk" + std::to_string(i);
    block.pageUid = "page1";
    block.sortKey = "a" + std::to_string(i);
    block.type = "paragraph";
    page.push_back(block);
  }
  // Captured by reference in the settings callback, so changing it later affects the next open
  // without building another cache.
  bool restore = true;
  OpenEditorCache cache({.blocksOf = [page](std::string) -> QCoro::Task<std::vector<Block>> { co_return page; },
                         .save = [](BlockChanges) -> QCoro::Task<void> { co_return; },
                         .readingPositions = [this, &meta] { return std::make_shared<ReadingPositions>(meta, clock); },
                         .editorSettings =
                             [&restore] {
                               EditorSettings settings;
                               settings.restoreReadingPosition = restore;
                               return settings;
                             }},
                        clock, timers);
  std::shared_ptr<OpenEditor> editor = awaitTask(cache.open("page1"));
  ASSERT_TRUE(editor->isLoaded());
  EXPECT_EQ(editor->controller->takePendingReveal(), std::nullopt);
  // A page that no screen shows any more has nothing to say.
  awaitTask(cache.saveShownReadingPositions());
  EXPECT_EQ(awaitTask(meta.read("pos:page1")), std::nullopt);

  // Stands in for a screen: an editor with this callback set counts as shown, and its answer is
  // the position that gets saved.
  editor->firstVisibleBlockUid = [] { return std::optional<std::string>("blk2"); };
  awaitTask(cache.saveShownReadingPositions());
  // Closes the editor so that the next open has to start from the stored position.
  awaitTask(cache.closeAll());
  editor = awaitTask(cache.open("page1"));
  EXPECT_EQ(editor->controller->takePendingReveal(), (PendingReveal{"blk2", false}));
  awaitTask(cache.closeAll());

  // With the setting off nothing is read.
  restore = false;
  editor = awaitTask(cache.open("page1"));
  // A position for page1 is in the table since the steps above, so the empty result comes from the
  // setting and not from missing data.
  EXPECT_EQ(editor->controller->takePendingReveal(), std::nullopt);
  awaitTask(cache.closeAll());
}

}  // namespace
}  // namespace vellumo
