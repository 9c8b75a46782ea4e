// Document changes to block changes: typing, Enter, Backspace and Delete on
// a QTextEdit over the page document, intents that move and paste blocks,
// and undo of each; every row states the exact batches (upserts, deletes,
// flushNow, repaired sort keys) and that undo gives back the drafts.
#include <gtest/gtest.h>

#include <QTest>

#include <map>
#include <random>
#include <set>
#include <functional>

#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/engine/document_block_sync.h"
#include "model/blocks/inline_content.h"
#include "model/blocks/stable_json.h"
#include "editor_fixture.h"
#include "store/sort_key/sort_key.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::storedBlock;

// Runs edits on a real QTextEdit over a loaded page and compares the block batches they produce
// with exact expected text. Keys and clicks go through the widget, structural commands through
// controller->handleIntent; the sync turns the document's changes into batches, which takeBatches
// hands over as strings and forgets. In those strings a leading "!" marks a batch to be saved at
// once, "U" gives uid, type, depth, sort key and text, "D" a delete, and "new" stands for a block
// made in the editor. Expected keys come from this helper, where a missing side means the open end
// of the page.
std::string between(std::optional<std::string> a, std::optional<std::string> b) { return SortKey::between(a, b); }

class DocumentBlockSyncTest : public testing::EditorTest {
 protected:
  // Block index and uid differ by one: placeCaret(2, ...) addresses "b3". The keys rise in page
  // order, so loading leaves nothing to repair.
  void loadFive() {
    load({storedBlock("b1", "a1", "paragraph", "one"), storedBlock("b2", "a2", "paragraph", "two"),
          storedBlock("b3", "a3", "paragraph", "three"), storedBlock("b4", "a4", "paragraph", "four"),
          storedBlock("b5", "a5", "paragraph", "five")});
  }
  // Expects the edit to have been a single undo step; an edit split over two steps would leave the
  // drafts halfway and fail here. The batch the undo produces stays recorded for the caller to
  // check.
  void undoAndCompare(const std::vector<std::string>& before) {
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(drafts(), before);
  }
};

TEST_F(DocumentBlockSyncTest, TypingRewritesOnlyTheEditedBlockAndUndoRestoresIt) {
  loadFive();
  const auto before = drafts();
  // Offset 2 in "three" lies between "th" and "ree", so the two keys give "thxree" and then
  // "thxyree". No batch here starts with "!", since typing can wait for the save timers.
  placeCaret(2, 2);
  QTest::keyClick(edit.get(), 'x');
  EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(U b3 paragraph 0 a3 [{"t":"thxree"}])"});
  QTest::keyClick(edit.get(), 'y');
  EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(U b3 paragraph 0 a3 [{"t":"thxyree"}])"});
  // Both letters belong to one undo step: a single undo goes straight back to "three", and a
  // single redo brings both letters back.
  undoAndCompare(before);
  EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(U b3 paragraph 0 a3 [{"t":"three"}])"});
  controller->handleIntent(RedoIntent{});
  EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(U b3 paragraph 0 a3 [{"t":"thxyree"}])"});
}

TEST_F(DocumentBlockSyncTest, EnterSplitsEachBlockTypeIntoTheBlockAndANewOne) {
  struct Case {
    const char* type;
    const char* props;
    int offset;
    const char* head;
    const char* tail;
  };
  // The block is split at offset: the head keeps uid b2 and the tail goes to the new block of the
  // same type. Offset 4 is the end of "abcd" and leaves an empty tail, written as []. Offset 0
  // leaves b2 empty and moves the whole text to the new block.
  const std::vector<Case> cases = {
      {"paragraph", "{}", 2, R"([{"t":"ab"}])", R"([{"t":"cd"}])"},
      {"paragraph", "{}", 4, R"([{"t":"abcd"}])", "[]"},
      {"heading1", "{}", 1, R"([{"t":"a"}])", R"([{"t":"bcd"}])"},
      {"heading3", "{}", 4, R"([{"t":"abcd"}])", "[]"},
      {"bulleted", "{}", 2, R"([{"t":"ab"}])", R"([{"t":"cd"}])"},
      {"numbered", "{}", 4, R"([{"t":"abcd"}])", "[]"},
      {"todo", R"({"checked":false})", 2, R"([{"t":"ab"}])", R"([{"t":"cd"}])"},
      {"toggle", R"({"collapsed":false})", 3, R"([{"t":"abc"}])", R"([{"t":"d"}])"},
      {"quote", "{}", 4, R"([{"t":"abcd"}])", "[]"},
      {"callout", R"({"icon":"emoji:💡","color":"yellow"})", 2, R"([{"t":"ab"}])", R"([{"t":"cd"}])"},
      {"code", R"({"language":"","wrap":false})", 2, R"([{"t":"ab"}])", R"([{"t":"cd"}])"},
      {"paragraph", "{}", 0, "[]", R"([{"t":"abcd"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.offset));
    // The cases share one fixture, so what the previous case recorded is dropped before the page
    // is loaded again.
    batches.clear();
    storedUids.clear();
    load({storedBlock("b1", "a1", "paragraph", "first"), storedBlock("b2", "a2", c.type, "abcd", 0, c.props),
          storedBlock("b3", "a3", "paragraph", "last")});
    const auto before = drafts();
    placeCaret(1, c.offset);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    const std::string type = c.type;
    // Enter at the end leaves the block's text as it was: only the new block is written.
    const bool atEnd = std::string(c.head) == R"([{"t":"abcd"}])";
    const std::string head = atEnd ? "!" : "!U b2 " + type + " 0 a2 " + c.head + "; ";
    // For the first row this is !U b2 paragraph 0 a2 with "ab", followed by U new paragraph 0 with
    // a key between a2 and a3 and the text "cd". Both changes must be in one batch, or a save
    // could store the head without its tail.
    EXPECT_EQ(takeBatches(), std::vector<std::string>{head + "U new " + type + " 0 " + between("a2", "a3") + " " + c.tail});
    ASSERT_EQ(controller->document().nodeCount(), 4);
    EXPECT_NE(DocumentNodes::idOf(controller->document().blockAt(1)), DocumentNodes::idOf(controller->document().blockAt(2)));
    undoAndCompare(before);
    const auto undone = takeBatches();
    // Undo mirrors the split: the new block is deleted, and b2 is written again just when its text
    // had been cut.
    EXPECT_EQ(undone, std::vector<std::string>{atEnd ? std::string("!D new") : R"(!U b2 )" + type + R"( 0 a2 [{"t":"abcd"}]; D new)"});
  }
}

TEST_F(DocumentBlockSyncTest, BackspaceAndDeleteMergeBlocksAndUndoBringsTheBlockBack) {
  struct Case {
    const char* name;
    int block;
    int offset;
    Qt::Key key;
  };
  // Two ways to the same join: Backspace at the start of b3 and Delete at the end of b2, whose
  // text "two" has length 3. Both must keep b2, append the text of b3 to it and delete b3, so they
  // share one expected batch.
  for (const auto& c : std::vector<Case>{{"backspace at the start", 2, 0, Qt::Key_Backspace},
                                         {"delete at the end", 1, 3, Qt::Key_Delete}}) {
    SCOPED_TRACE(c.name);
    batches.clear();
    storedUids.clear();
    loadFive();
    const auto before = drafts();
    placeCaret(c.block, c.offset);
    QTest::keyClick(edit.get(), c.key);
    EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(!U b2 paragraph 0 a2 [{"t":"twothree"}]; D b3)"});
    undoAndCompare(before);
    // The block comes back under its uid, with a key between its neighbours.
    EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(!U b2 paragraph 0 a2 [{"t":"two"}]; U b3 paragraph 0 )" +
                                                      between("a2", "a4") + R"( [{"t":"three"}])"});
  }
}

TEST_F(DocumentBlockSyncTest, IndentAndOutdentClampDepthAndUndoRestoresIt) {
  // The page is loaded with depths 0, 2, 0, 8 and 8, which gives b3 room to go down to 3 and puts
  // b5 at the deepest level from the start.
  load({storedBlock("b1", "a1", "paragraph", "one"), storedBlock("b2", "a2", "paragraph", "two", 2),
        storedBlock("b3", "a3", "paragraph", "three", 0), storedBlock("b4", "a4", "paragraph", "four", 8),
        storedBlock("b5", "a5", "paragraph", "five", 8)});
  struct Case {
    int block;
    EditorIntent intent;
    std::vector<std::string> batches;
  };
  // The rows build on each other. b3 goes from 0 to 1, 2 and 3 and then stops, since b2 above it
  // is at 2. b5 stays at 8 although b4, also at 8, would allow 9 by the rule of one deeper. The
  // last row takes b2 from 2 to 1 and leaves b3 at 3.
  const std::vector<Case> cases = {
      {0, IndentIntent{}, {}},  // the first block stays at 0
      {2, IndentIntent{}, {R"(U b3 paragraph 1 a3 [{"t":"three"}])"}},
      {2, IndentIntent{}, {R"(U b3 paragraph 2 a3 [{"t":"three"}])"}},
      {2, IndentIntent{}, {R"(U b3 paragraph 3 a3 [{"t":"three"}])"}},
      {2, IndentIntent{}, {}},  // at most one deeper than the block above
      {4, IndentIntent{}, {}},  // never deeper than 8
      {1, OutdentIntent{}, {R"(U b2 paragraph 1 a2 [{"t":"two"}])"}},
  };
  for (const auto& c : cases) {
    placeCaret(c.block, 0);
    const auto before = drafts();
    controller->handleIntent(c.intent);
    EXPECT_EQ(takeBatches(), c.batches) << c.block;
    // An intent that changed nothing adds no undo step, so an undo here would take back the step
    // of an earlier row.
    if (c.batches.empty()) continue;
    undoAndCompare(before);
    batches.clear();
    // Puts the change back after the undo check, because the next row starts from the depth this
    // one reached.
    controller->handleIntent(RedoIntent{});
    batches.clear();
  }
  // A selection over several blocks changes them in one step.
  select(1, 0, 2, 1);
  controller->handleIntent(OutdentIntent{});
  // b2 goes from 1 to 0. b3 goes from 3 to 1 and not to 2, as it may be at most one deeper than b2
  // is now. Both are in one batch.
  EXPECT_EQ(takeBatches(), std::vector<std::string>{
                               R"(!U b2 paragraph 0 a2 [{"t":"two"}]; U b3 paragraph 1 a3 [{"t":"three"}])"});
}

TEST_F(DocumentBlockSyncTest, MovingABlockRewritesOnlyThatBlocksKey) {
  loadFive();
  const auto before = drafts();
  // b3 becomes the first block, so its key has no lower neighbour and must sort below a1. The
  // other blocks keep their keys and are not written.
  controller->handleIntent(MoveBlockToIntent{"b3", 0});
  EXPECT_EQ(takeBatches(), std::vector<std::string>{"!U b3 paragraph 0 " + between(std::nullopt, "a1") +
                                                    R"( [{"t":"three"}])"});
  EXPECT_EQ(DocumentNodes::idOf(controller->document().blockAt(0)), "b3");
  undoAndCompare(before);
  // Undo puts the block back as a move: its key is written at once.
  EXPECT_EQ(takeBatches(), std::vector<std::string>{"!U b3 paragraph 0 " + between("a2", "a4") + R"( [{"t":"three"}])"});

  struct Case {
    EditorIntent intent;
    int caretBlock;
    std::vector<std::string> expected;
  };
  batches.clear();
  storedUids.clear();
  loadFive();
  // These rows run one after another on the same page. Up at the top and down at the bottom write
  // nothing. Index 99 is past the end, so b1 lands last with a key above a5. That leaves b2 first,
  // and the last row works on it.
  const std::vector<Case> cases = {
      {MoveBlockUpIntent{}, 0, {}},
      {MoveBlockDownIntent{}, 4, {}},
      {MoveBlockToIntent{"b1", 99}, 0, {"!U b1 paragraph 0 " + between("a5", std::nullopt) + R"( [{"t":"one"}])"}},
      // Moving b2 below b3 is rewritten as b3 moving above it: one key either way.
      {MoveBlockDownIntent{}, 0, {"!U b3 paragraph 0 " + between(std::nullopt, "a2") + R"( [{"t":"three"}])"}},
  };
  for (const auto& c : cases) {
    placeCaret(c.caretBlock, 1);
    controller->handleIntent(c.intent);
    EXPECT_EQ(takeBatches(), c.expected);
  }
}

TEST_F(DocumentBlockSyncTest, AMoveFarDownTouchesOnlyItsTwoPlacesInOneStep) {
  // Qt lays out again whatever lies between the first and the last place
  // one edit touched: a far move must reach it as two small edits.
  std::vector<Block> blocks;
  // Sixty keys in rising order; block "b" + i holds keys[i - 1], which the expected neighbours
  // below depend on.
  const std::vector<std::string> keys = SortKey::spread(60);
  for (int i = 1; i <= 60; ++i) {
    const std::string n = std::to_string(i);
    blocks.push_back(storedBlock("b" + n, keys[i - 1], "paragraph", "block " + n));
  }
  load(blocks);
  const auto before = drafts();
  QTextDocument& document = controller->document().document();
  std::vector<std::pair<int, int>> touched;  // first and last block number of each edit
  // Qt reports the position, the removed and the added length of an edit. The blocks at the start
  // and at the end of the added text give the stretch of the page the edit covers.
  QObject::connect(&document, &QTextDocument::contentsChange, [&](int position, int, int added) {
    touched.emplace_back(document.findBlock(position).blockNumber(), document.findBlock(position + added).blockNumber());
  });
  controller->handleIntent(MoveBlockToIntent{"b5", 55});
  EXPECT_EQ(DocumentNodes::idOf(controller->document().blockAt(55)), "b5");
  // With b5 taken out, b6 to b56 each move up by one, so index 55 lies between b56 and b57, which
  // hold keys[55] and keys[56].
  EXPECT_EQ(takeBatches(), std::vector<std::string>{"!U b5 paragraph 0 " + between(keys[55], keys[56]) +
                                                    R"( [{"t":"block 5"}])"});
  ASSERT_FALSE(touched.empty());
  // A move done as one edit from index 4 to index 55 would span about 51 blocks; two small edits
  // stay within a few blocks each.
  for (const auto& [first, last] : touched) EXPECT_LE(last - first, 2) << first << ".." << last;
  touched.clear();
  // One undo step brings the block back to its place and key.
  undoAndCompare(before);
  // Back between b4 and b6, which hold keys[3] and keys[5].
  EXPECT_EQ(takeBatches(), std::vector<std::string>{"!U b5 paragraph 0 " + between(keys[3], keys[5]) +
                                                    R"( [{"t":"block 5"}])"});
  // Nothing is left to undo, so the two small edits formed one step and loading the page added
  // none of its own.
  EXPECT_FALSE(controller->document().canUndo());
  controller->handleIntent(RedoIntent{});
  EXPECT_EQ(DocumentNodes::idOf(controller->document().blockAt(55)), "b5");
  EXPECT_EQ(controller->document().nodeCount(), 60);
}

TEST_F(DocumentBlockSyncTest, SortKeyRepairKeepsOrderedKeysAndReplacesTheRest) {
  // Equal neighbours: the first gets a key below the shared one.
  load({storedBlock("b1", "a1", "paragraph", "one"), storedBlock("b2", "a3", "paragraph", "two"),
        storedBlock("b3", "a3", "paragraph", "three"), storedBlock("b4", "a5", "paragraph", "four")});
  // Returns the uid and new key of each block it changed. b2 and b3 share a3; b3 still fits below
  // a5 and keeps it, while b2 moves between a1 and a3.
  const auto repaired = controller->sync().repairSortKeys();
  ASSERT_EQ(repaired.size(), 1u);
  EXPECT_EQ(repaired[0].first, "b2");
  EXPECT_EQ(controller->sync().sortKeyOf("b2"), between("a1", "a3"));
  EXPECT_EQ(controller->sync().sortKeyOf("b3"), "a3");
  // A second run finds the keys in order and changes nothing, so the repair settles after one
  // pass.
  EXPECT_TRUE(controller->sync().repairSortKeys().empty());
}

TEST_F(DocumentBlockSyncTest, EnterBesideAMalformedStoredKeyGivesItAValidOne) {
  // "a00" ends its fraction in "0" and "a0!" holds a letter outside the
  // alphabet: rows like these come from other versions or damaged backups.
  // Enter after such a block replaces the bad key instead of failing.
  for (const char* bad : {"a00", "a0!", ""}) {
    SCOPED_TRACE(std::string("stored key \"") + bad + "\"");
    batches.clear();
    storedUids.clear();
    load({storedBlock("b1", "a0", "paragraph", "one"), storedBlock("b2", bad, "paragraph", "two"),
          storedBlock("b3", "a5", "paragraph", "three")});
    placeCaret(1, 3);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    ASSERT_EQ(controller->document().nodeCount(), 4);
    std::optional<std::string> previous;
    // Walks the page from top to bottom. Each key must be valid and strictly greater than the one
    // before, so equal keys fail as well.
    for (const auto& draft : controller->sync().draftsFor()) {
      EXPECT_TRUE(SortKey::isValid(draft.sortKey)) << draft.uid << " " << draft.sortKey;
      if (previous) {
        EXPECT_LT(*previous, draft.sortKey);
      }
      previous = draft.sortKey;
    }
    // The valid keys on both sides are left alone; the repair rewrites just what is broken.
    EXPECT_EQ(controller->sync().sortKeyOf("b1"), "a0");
    EXPECT_EQ(controller->sync().sortKeyOf("b3"), "a5");
    const auto written = takeBatches();
    // The new block and the repaired b2 travel in one batch, so the stored rows do not get the new
    // key without the repaired one.
    ASSERT_EQ(written.size(), 1u);
    // The bad key is written over (an empty one sorted first, so b2 leads).
    EXPECT_NE(written[0].find("U b2 paragraph 0 " + *controller->sync().sortKeyOf("b2")), std::string::npos) << written[0];
  }
}

TEST_F(DocumentBlockSyncTest, PastedSpecsGetKeysBetweenTheirNeighbours) {
  loadFive();
  const auto before = drafts();
  // Splits "two" into "t" and "wo". The heading's "H" joins "t" as "tH" and b2 stays a paragraph,
  // while "item" takes "wo" and keeps its own type bulleted and depth 1.
  placeCaret(1, 1);
  controller->insertSpecs({BlockSpec::forType(BlockType::heading1, 0, InlineContent::fromText("H")),
                           BlockSpec::forType(BlockType::bulleted, 1, InlineContent::fromText("item"))});
  // The first spec joins the head, the last one takes the tail.
  EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(!U b2 paragraph 0 a2 [{"t":"tH"}]; U new bulleted 1 )" +
                                                    between("a2", "a3") + R"( [{"t":"itemwo"}])"});
  undoAndCompare(before);
  EXPECT_EQ(takeBatches(), std::vector<std::string>{R"(!U b2 paragraph 0 a2 [{"t":"two"}]; D new)"});
}

TEST_F(DocumentBlockSyncTest, SelectionChangesAndUnchangedRewritesMakeNoBatch) {
  loadFive();
  select(0, 1, 3, 2);
  placeCaret(4, 1);
  // The draft equals what is already on the page. The intent after it clears a prop that b1 does
  // not have. Neither may reach the store, as a write without a change would be stored as an edit.
  controller->applyDrafts({storedBlock("b2", "a2", "paragraph", "two")});
  controller->handleIntent(SetBlockPropIntent{"b1", "x", std::nullopt});
  EXPECT_TRUE(batches.empty());
}

// A block rewritten as it was is not saved again, and a change of any one
// part of it is, whether it was compared before (as typed) or not yet (as
// loaded): the comparison goes by every part of the signature.
TEST_F(DocumentBlockSyncTest, EveryPartOfABlockCountsAsAChangeAndNothingElseDoes) {
  // Has one run for each thing a run can carry in this test: plain text, two marks, a highlight, a
  // link, a mark the editor does not know and a mention. Each row below changes exactly one part
  // of the block, so a part left out of the comparison shows up as a missing batch.
  const char* runs = R"([{"t":"plain "},{"t":"bold","m":["bold","italic"]},{"t":"hl","m":["hl:yellow"]},)"
                     R"({"t":"link","l":"https://example.com/a"},{"t":"odd","m":["sparkle"]},)"
                     R"({"p":"0123456789abcdef0123456789abcdef"},{"t":" end"}])";
  const auto content = [](const std::string& type, int depth, const std::string& runsJson, const char* props) {
    return BlockContent{type, depth, BlockText::fromJson(ordered_json::parse(runsJson)), ordered_json::parse(props)};
  };
  const std::string same = runs;
  // Replaces the first occurrence of from. It must occur in the text: otherwise find gives npos
  // and replace throws std::out_of_range.
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string out = same;
    out.replace(out.find(from), from.size(), to);
    return out;
  };
  // saved tells whether the rewrite must produce a batch. In the row "a run's end" the letters
  // stay "hl" but the run is split after "h", which loses the highlight; a comparison of the
  // joined text alone would miss it.
  const struct {
    const char* change;
    BlockContent content;
    bool saved;
  } rows[] = {
      {"nothing", content("callout", 1, same, R"({"icon":"emoji:💡","color":"yellow"})"), false},
      {"the props' key order", content("callout", 1, same, R"({"color":"yellow","icon":"emoji:💡"})"), false},
      {"a prop", content("callout", 1, same, R"({"icon":"emoji:💡","color":"blue"})"), true},
      {"the type", content("quote", 1, same, R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"the depth", content("callout", 0, same, R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"a run's text", content("callout", 1, with("plain ", "plane "), R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"a mark", content("callout", 1, with(R"("bold","italic")", R"("bold")"), R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"a highlight", content("callout", 1, with("hl:yellow", "hl:pink"), R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"a link", content("callout", 1, with("example.com/a", "example.com/b"), R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"an unknown mark", content("callout", 1, with("sparkle", "glitter"), R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"a mention", content("callout", 1, with("0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"),
                            R"({"icon":"emoji:💡","color":"yellow"})"), true},
      {"a run's end", content("callout", 1, with(R"({"t":"hl","m")", R"({"t":"h"},{"t":"l","m")"), R"({"icon":"emoji:💡","color":"yellow"})"), true},
  };
  // Each row runs twice because the sync may hold the block's earlier state in a different form
  // once it has compared it.
  for (const bool comparedBefore : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.change) + (comparedBefore ? ", compared before" : ", as loaded"));
      Block block = storedBlock("b1", "a1", "callout", "", 1, R"({"icon":"emoji:💡","color":"yellow"})");
      block.text = BlockText::fromJson(ordered_json::parse(runs));
      load({storedBlock("b0", "a0", "paragraph", "zero"), block});
      if (comparedBefore) {
        // Rewrites the block with the same content, its props in the other order. This forces one
        // comparison before the real change and must itself produce no batch.
        controller->document().execute({edit::ReplaceNode{"b1", BlockNodeFactory::nodeFor("b1", content("callout", 1, same, R"({"color":"yellow","icon":"emoji:💡"})"))}});
        ASSERT_TRUE(batches.empty());
      }
      // Goes to the document directly and not through an intent, so the batch depends on the
      // comparison and on nothing a command might add.
      controller->document().execute({edit::ReplaceNode{"b1", BlockNodeFactory::nodeFor("b1", row.content)}});
      ASSERT_EQ(batches.size(), row.saved ? 1u : 0u);
      if (row.saved) {
        // One change means that b0, which was not touched, is not written along with b1.
        ASSERT_EQ(batches[0].changes.size(), 1u);
        const auto& draft = std::get<BlockUpsert>(batches[0].changes[0]).draft;
        EXPECT_EQ(draft.text, row.content.text);
        EXPECT_EQ(draft.type, row.content.type);
      }
      batches.clear();
    }
  }
}

TEST_F(DocumentBlockSyncTest, SignaturesIgnoreTopLevelKeyOrderOnly) {
  Block a = storedBlock("b1", "a1", "callout", "x", 0, R"({"icon":"emoji:💡","color":"yellow"})");
  Block b = storedBlock("b1", "a1", "callout", "x", 0, R"({"color":"yellow","icon":"emoji:💡"})");
  EXPECT_EQ(DocumentBlockSync::signature(a), DocumentBlockSync::signature(b));
  // The parts are type, depth, sort key, text and props, joined by "|". The props are stored with
  // icon first and come out with color first, which is why the two orders give one signature.
  EXPECT_EQ(DocumentBlockSync::signature(a), R"(callout|0|a1|[{"t":"x"}]|{"color":"yellow","icon":"emoji:💡"})");
  // Below the top level the order of keys counts: {"a":1,"b":2} and {"b":2,"a":1} inside "m" are
  // two different signatures.
  Block c = storedBlock("b1", "a1", "image", "", 0, R"({"m":{"a":1,"b":2}})");
  Block d = storedBlock("b1", "a1", "image", "", 0, R"({"m":{"b":2,"a":1}})");
  EXPECT_NE(DocumentBlockSync::signature(c), DocumentBlockSync::signature(d));
}

TEST_F(DocumentBlockSyncTest, ANodeTheEditorMadeIsStoredUnderItsIdWithoutDashes) {
  // An empty page still gets one block, so there is something to type into. Its id is made in the
  // editor and has dashes, unlike the stored uids.
  load({});
  const QString id = DocumentNodes::idOf(controller->document().blockAt(0));
  EXPECT_TRUE(id.contains('-'));
  placeCaret(0, 0);
  // Moved between loading and typing, so the check of createdAt tells the two apart: the block
  // counts as made when it is first written, not when the empty page was opened.
  clock.advance(std::chrono::milliseconds(1234));
  QTest::keyClick(edit.get(), 'a');
  ASSERT_EQ(batches.size(), 1u);
  const auto& draft = std::get<BlockUpsert>(batches[0].changes.at(0)).draft;
  EXPECT_EQ(draft.uid, stripDashes(id));
  EXPECT_EQ(draft.createdAt, clock.now());
  EXPECT_EQ(draft.sortKey, "");  // a keystroke repairs no keys
  EXPECT_FALSE(batches[0].flushNow);
  QTest::keyClick(edit.get(), Qt::Key_Return);
  // batches was not cleared after the keystroke, so the Enter's batch is the last one.
  const auto& split = batches.back();
  EXPECT_TRUE(split.flushNow);
  // Enter at the end of a block normally writes the new block alone. Here the first block goes
  // along, because it had no sort key yet and gets a0; the new one takes a key after it.
  ASSERT_EQ(split.changes.size(), 2u);
  EXPECT_EQ(std::get<BlockUpsert>(split.changes[0]).draft.sortKey, "a0");
  EXPECT_EQ(std::get<BlockUpsert>(split.changes[1]).draft.sortKey, between("a0", std::nullopt));
}

// Each upsert of a block carries the times and clock stamp it was stored
// with, edit after edit (stamping is the store's business); a block made
// here carries the time it was made as both times and no stamp, and keeps
// them over its later edits too.
TEST_F(DocumentBlockSyncTest, EveryUpsertKeepsTheTimesAndStampTheBlockHad) {
  Block stored = storedBlock("b2", "a2", "paragraph", "two");
  // Makes the two stored times differ, so a draft that used one in place of the other would fail.
  stored.updatedAt = stored.createdAt + std::chrono::hours(5);
  Block unstamped = storedBlock("b3", "a3", "paragraph", "three");
  unstamped.hlc.clear();
  load({storedBlock("b1", "a1", "paragraph", "one"), stored, unstamped});
  // Moves the clock away from the time of loading, so madeAt belongs to the new block alone.
  clock.advance(std::chrono::minutes(7));
  const Block::Time madeAt = clock.now();
  placeCaret(2, 5);
  // The caret is at the end of "three", so the new block becomes index 3 and b3 keeps its text.
  QTest::keyClick(edit.get(), Qt::Key_Return);  // a block made here, after b3
  batches.clear();
  struct Case {
    const char* name;
    int block;
    std::string uid;  // empty: the block made here
    Block::Time createdAt;
    Block::Time updatedAt;
    std::string hlc;
  };
  // Each row gives the values its block must still carry after two edits. The uid of the new block
  // is generated and cannot be written down here, so that row finds the block by its index.
  const std::vector<Case> cases = {
      {"stored, updated since it was made", 1, "b2", stored.createdAt, stored.updatedAt, stored.hlc},
      {"stored without a stamp", 2, "b3", unstamped.createdAt, unstamped.updatedAt, ""},
      {"made here", 3, "", madeAt, madeAt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two edits per block, because the second one starts from what the first left behind: times
    // kept for one upsert but dropped after it would pass with a single key.
    for (const char key : {'x', 'y'}) {
      // A draft stamped with the time of the edit would be at least a second off and fail.
      clock.advance(std::chrono::seconds(1));
      placeCaret(c.block, 0);
      QTest::keyClick(edit.get(), key);
      ASSERT_EQ(batches.size(), 1U);
      ASSERT_EQ(batches.front().changes.size(), 1U);
      const auto* upsert = std::get_if<BlockUpsert>(&batches.front().changes.front());
      ASSERT_NE(upsert, nullptr);
      if (!c.uid.empty()) {
        EXPECT_EQ(upsert->draft.uid, c.uid);
      }
      EXPECT_EQ(upsert->draft.createdAt, c.createdAt) << key;
      EXPECT_EQ(upsert->draft.updatedAt, c.updatedAt) << key;
      EXPECT_EQ(upsert->draft.hlc, c.hlc) << key;
      batches.clear();
    }
  }
}

TEST_F(DocumentBlockSyncTest, ABlockMadeWithoutNodeDataBecomesAPlainParagraph) {
  // The text field itself may give a new block a bare format (no id, kind,
  // type or margins); it is then a paragraph laid out like a loaded one.
  load({storedBlock("b1", "a1", "bulleted", "item", 1)});
  QTextCursor cursor(controller->document().blockAt(0));
  cursor.movePosition(QTextCursor::EndOfBlock);
  // Goes through a cursor straight into the document, past the controller, with a format that
  // carries nothing. The sync has to notice the block and complete it.
  cursor.insertBlock(QTextBlockFormat());
  const QTextBlock made = controller->document().blockAt(1);
  // Describes the expected block by the id it was given and the paragraph type; the rest stays at
  // the defaults. Comparing whole formats therefore also checks that nothing of the bulleted block
  // above, such as its depth of 1, was carried over.
  EditorNode paragraph;
  paragraph.id = DocumentNodes::idOf(made);
  paragraph.blockType = "paragraph";
  EXPECT_FALSE(paragraph.id.isEmpty());
  EXPECT_EQ(made.blockFormat(), DocumentNodes::formatOf(paragraph));
  EXPECT_EQ(takeBatches(), std::vector<std::string>{"!U new paragraph 0 " + between("a1", std::nullopt) + " []"});
}

// A block brought back by undo is the block that was removed: its upsert
// keeps the time it was made, whether it was loaded or made in the editor.
TEST_F(DocumentBlockSyncTest, ABlockBroughtBackByUndoKeepsTheTimeItWasMade) {
  // Looks through the recorded batches for upserts of uid and returns the time in the last one, or
  // nothing if there was none. It clears the batches, so a later call does not see old upserts.
  const auto createdAtOf = [this](const std::string& uid) -> std::optional<Block::Time> {
    std::optional<Block::Time> found;
    for (const auto& batch : batches) {
      for (const auto& change : batch.changes) {
        if (const auto* upsert = std::get_if<BlockUpsert>(&change); upsert && upsert->draft.uid == uid) {
          found = upsert->draft.createdAt;
        }
      }
    }
    batches.clear();
    return found;
  };
  loadFive();
  placeCaret(1, 3);
  QTest::keyClick(edit.get(), Qt::Key_Return);
  // Enter at the end of b2, index 1, puts the new block at index 2. Its id is read now, as the uid
  // can't be known beforehand.
  const QString madeId = DocumentNodes::idOf(controller->document().blockAt(2));
  const auto madeAt = createdAtOf(stripDashes(madeId));
  ASSERT_TRUE(madeAt.has_value());
  struct Case {
    QString nodeId;
    Block::Time createdAt;
  };
  // One block that came from the store and one that was made here, since the time of each has a
  // different source.
  for (const Case& c : {Case{"b4", storedBlock("b4", "a4", "paragraph", "four").createdAt}, Case{madeId, *madeAt}}) {
    SCOPED_TRACE(c.nodeId.toStdString());
    clock.advance(std::chrono::minutes(5));
    controller->handleIntent(DeleteBlockIntent{stripDashes(c.nodeId)});
    batches.clear();
    // The clock moves before the delete and again before the undo, so a time taken at either
    // moment would differ from the original.
    clock.advance(std::chrono::minutes(5));
    controller->handleIntent(UndoIntent{});
    // If the undo wrote no upsert for the block, the lookup gives nothing, which does not equal a
    // time and fails as well.
    EXPECT_EQ(createdAtOf(stripDashes(c.nodeId)), c.createdAt);
  }
}

// Undo and redo report the nodes they touched, not the whole page: after
// any mix of edits, undos and redos, what the batches wrote (applied to a
// copy of the stored rows) is exactly what a full reading of the document
// gives, in the same order by sort key.
TEST_F(DocumentBlockSyncTest, UndoAndRedoOfAnyEditLeaveTheStoredRowsEqualToTheDocument) {
  struct Row {
    std::string key;
    std::string text;  // type, depth and text
  };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<Block> blocks;
    const std::vector<std::string> keys = SortKey::spread(12);
    // Stands in for the database: it starts with the rows that are loaded and from then on changes
    // through the batches alone.
    std::map<std::string, Row> stored;
    for (int i = 0; i < 12; ++i) {
      const std::string uid = "b" + std::to_string(i + 1);
      blocks.push_back(storedBlock(uid, keys[i], "paragraph", "text " + std::to_string(i + 1)));
      stored[uid] = {keys[i], "paragraph 0 " + blocks.back().text.toJsonText()};
    }
    batches.clear();
    load(blocks);
    // Seeded with a fixed number, so the seed and the step in a failure message are enough to run
    // the same edits again.
    std::mt19937 random(seed);
    // Gives a number from 0 to n - 1. The max keeps the modulus from being zero.
    const auto pick = [&](int n) { return int(random() % unsigned(std::max(1, n))); };
    for (int step = 0; step < 60; ++step) {
      const int count = controller->document().nodeCount();
      const int block = pick(count);
      // Qt counts the block separator in length(), so one is taken off. The caret may then stand
      // at 0 up to and including length, the end of the text.
      const int length = controller->document().blockAt(block).length() - 1;
      placeCaret(block, pick(length + 1));
      // Typing has two of nine chances, the other actions one each; 8 falls to the default, redo.
      // Undo or redo may come up with nothing to do, and then the rows simply have to stay equal.
      switch (pick(9)) {
        case 0: case 1: QTest::keyClick(edit.get(), char('a' + pick(26))); break;
        case 2: QTest::keyClick(edit.get(), Qt::Key_Return); break;
        case 3: QTest::keyClick(edit.get(), Qt::Key_Backspace); break;
        case 4: QTest::keyClick(edit.get(), Qt::Key_Delete); break;
        case 5: controller->handleIntent(pick(2) ? EditorIntent{IndentIntent{}} : EditorIntent{OutdentIntent{}}); break;
        case 6:
          // The target may equal count, one past the last index, so a move beyond the end is tried
          // too.
          controller->handleIntent(MoveBlockToIntent{
              DocumentNodes::idOf(controller->document().blockAt(block)).toStdString(), pick(count + 1)});
          break;
        case 7: controller->handleIntent(UndoIntent{}); break;
        default: controller->handleIntent(RedoIntent{}); break;
      }
      // Applied in the order in which they were made, as a store would do it: an upsert replaces
      // the whole row and a delete removes it.
      for (const auto& batch : batches) {
        for (const auto& change : batch.changes) {
          if (const auto* upsert = std::get_if<BlockUpsert>(&change)) {
            const auto& d = upsert->draft;
            stored[d.uid] = {d.sortKey, d.type + " " + std::to_string(d.depth) + " " + d.text.toJsonText()};
          } else {
            stored.erase(std::get<BlockDelete>(change).uid);
          }
        }
      }
      batches.clear();
      std::vector<std::pair<std::string, std::string>> fromDocument;
      // Reads the page anew in document order, as the measure for what the batches built up.
      for (const auto& d : controller->sync().draftsFor()) {
        fromDocument.emplace_back(d.uid, d.sortKey + " " + d.type + " " + std::to_string(d.depth) + " " +
                                             d.text.toJsonText());
      }
      std::vector<std::pair<std::string, std::string>> fromRows;
      for (const auto& [uid, row] : stored) fromRows.emplace_back(uid, row.key + " " + row.text);
      // The map gives the rows by uid, so they are put in page order by the key, which is the part
      // before the first space. A block whose key was not written after a move ends up in the
      // wrong place here.
      std::sort(fromRows.begin(), fromRows.end(),
                [](const auto& a, const auto& b) { return a.second.substr(0, a.second.find(' ')) <
                                                          b.second.substr(0, b.second.find(' ')); });
      // Stops at the first difference, because each later step would carry it on and hide the edit
      // that caused it.
      ASSERT_EQ(fromRows, fromDocument) << "after step " << step;
    }
  }
}

// A block's id is not part of its format: blocks of one look share one
// format, and undo and redo give every block back exactly the id it had at
// that point, also ids the editor made itself (Enter, duplicate), for edits
// Qt makes on its own and for the editor's own.
TEST_F(DocumentBlockSyncTest, UndoAndRedoGiveEveryBlockItsExactIdWhileBlocksOfOneLookShareAFormat) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const auto uidAt = [this](int index) {
    return DocumentNodes::idOf(controller->document().blockAt(index)).toStdString();
  };
  // The edits are stored as functions and run after the page is loaded, so uidAt reads the ids of
  // that page. Index 2 is the empty block b3, used by the two rows about an empty block, and (0,
  // 0) to (4, 4) covers the page up to the end of "five".
  const std::vector<Case> cases = {
      {"Enter in a block", [&] { placeCaret(1, 1); QTest::keyClick(edit.get(), Qt::Key_Return); }},
      {"Enter at a block's start", [&] { placeCaret(0, 0); QTest::keyClick(edit.get(), Qt::Key_Return); }},
      {"Backspace into the block above", [&] { placeCaret(1, 0); QTest::keyClick(edit.get(), Qt::Key_Backspace); }},
      {"Backspace into an empty block", [&] { placeCaret(3, 0); QTest::keyClick(edit.get(), Qt::Key_Backspace); }},
      {"Delete in an empty block", [&] { placeCaret(2, 0); QTest::keyClick(edit.get(), Qt::Key_Delete); }},
      {"typing over blocks", [&] { select(0, 1, 3, 2); QTest::keyClick(edit.get(), 'x'); }},
      {"typing over the whole page", [&] { select(0, 0, 4, 4); QTest::keyClick(edit.get(), 'x'); }},
      {"a cut over blocks", [&] { select(0, 2, 3, 1); QTest::keyClick(edit.get(), Qt::Key_X, Qt::ControlModifier); }},
      {"a paste of blocks copied from the page",
       [&] {
         select(0, 1, 3, 2);
         QTest::keyClick(edit.get(), Qt::Key_C, Qt::ControlModifier);
         placeCaret(4, 2);
         QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
       }},
      {"a move to the top", [&] { controller->handleIntent(MoveBlockToIntent{uidAt(3), 0}); }},
      {"a move to the end", [&] { controller->handleIntent(MoveBlockToIntent{uidAt(0), 4}); }},
      {"deleting the first block", [&] { controller->handleIntent(DeleteBlockIntent{uidAt(0)}); }},
      {"deleting a later block", [&] { controller->handleIntent(DeleteBlockIntent{uidAt(2)}); }},
      {"a duplicate", [&] { controller->handleIntent(DuplicateBlockIntent{uidAt(1)}); }},
      {"a conversion", [&] { placeCaret(1, 1); controller->handleIntent(ConvertBlockIntent{BlockType::heading1}); }},
  };
  // Reads the ids straight from the document's blocks from top to bottom, so the comparison covers
  // their order as well.
  const auto ids = [this] {
    std::vector<std::string> out;
    for (QTextBlock b = controller->document().document().begin(); b.isValid(); b = b.next()) {
      out.push_back(DocumentNodes::idOf(b).toStdString());
    }
    return out;
  };
  // Collects the format indexes of the paragraphs at depth 0. Blocks that share a format have the
  // same index, so one entry means they all share it, while an id kept inside the format would
  // give one entry per block.
  const auto plainFormats = [this] {
    std::set<int> out;
    for (QTextBlock b = controller->document().document().begin(); b.isValid(); b = b.next()) {
      if (DocumentNodes::read(b).blockType == "paragraph" && DocumentNodes::depthOf(b) == 0) {
        out.insert(b.blockFormatIndex());
      }
    }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load({storedBlock("b1", "a1", "paragraph", "one"), storedBlock("b2", "a2", "paragraph", "two"),
          storedBlock("b3", "a3", "paragraph", ""), storedBlock("b4", "a4", "paragraph", "four"),
          storedBlock("b5", "a5", "paragraph", "five")});
    EXPECT_EQ(plainFormats().size(), 1U);
    const auto before = ids();
    const auto draftsBefore = drafts();
    c.edit();
    const auto after = ids();
    const auto draftsAfter = drafts();
    // An edit that did nothing would make the undo checks below pass without testing anything.
    ASSERT_NE(draftsAfter, draftsBefore);
    // The second round undoes what a redo has rebuilt, so ids lost during the redo show up there.
    for (int round = 0; round < 2; ++round) {
      controller->handleIntent(UndoIntent{});
      EXPECT_EQ(ids(), before) << "after undo " << round;
      EXPECT_EQ(drafts(), draftsBefore) << "after undo " << round;
      EXPECT_EQ(plainFormats().size(), 1U);
      controller->handleIntent(RedoIntent{});
      EXPECT_EQ(ids(), after) << "after redo " << round;
      EXPECT_EQ(drafts(), draftsAfter) << "after redo " << round;
      EXPECT_LE(plainFormats().size(), 1U);
    }
    // Fewer distinct ids than blocks would mean that a copy, such as a paste or a duplicate, kept
    // the id of its source.
    std::set<std::string> distinct(after.begin(), after.end());
    EXPECT_EQ(distinct.size(), after.size()) << "every block has an id of its own";
    EXPECT_EQ(distinct.count(""), 0U);
  }
}

}  // namespace
}  // namespace vellumo
