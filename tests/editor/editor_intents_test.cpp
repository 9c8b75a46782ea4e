// Editor intents, each one undoable step: the drafts after the intent, the
// caret, and the drafts after undo (the same as before the intent).
#include <gtest/gtest.h>

#include <functional>

#include "editor/document/attributed_text.h"
#include "editor/document/node_format.h"
#include "editor/engine/block_insert_slot.h"
#include "store/sort_key/sort_key.h"
#include "model/blocks/inline_content.h"
#include "editor_fixture.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::storedBlock;

// Swaps the block's text for runs parsed from JSON, so a test can state marks, links, mentions and
// unknown runs exactly. The block comes in by value, so the caller's own block keeps its text.
Block withRuns(Block block, const char* runs) {
  block.text = BlockText::fromJson(ordered_json::parse(runs));
  return block;
}

// Runs the tables below. Each row loads its blocks, lets `act` drive the controller and compares
// the drafts as strings: uid, type, depth, text runs, props. The word `new` stands where the uid
// would be for a block that the row did not load, so generated uids never enter a comparison. Sort
// keys are not in the strings; only the order of the drafts shows where a block went.
class EditorIntentsTest : public testing::EditorTest {
 protected:
  struct Row {
    const char* name;
    std::vector<Block> blocks;
    // A negative index leaves the caret unplaced, for rows that start from a page without blocks.
    int caretBlock;
    int caretOffset;
    std::function<void(EditorController&)> act;
    // Expected drafts in document order. They are compared as text, so the order of the JSON keys
    // counts too.
    std::vector<std::string> after;
    // The caret afterwards: block index and document offset; -1: no selection.
    int caretAfterBlock = -2;
    // Read only when `caretAfterBlock` is 0 or more. Rows that keep its default of -2 make no
    // claim about the caret at all.
    int caretAfterOffset = 0;
  };
  // Loads the row, places the caret, acts, compares, then sends a single undo. That one undo has
  // to bring back the whole earlier state, which is what shows that the intent was one step rather
  // than several.
  void check(const Row& row) {
    SCOPED_TRACE(row.name);
    // The fixture lives as long as the test, so uids noted by an earlier row have to go before the
    // next row loads its blocks.
    storedUids.clear();
    load(row.blocks);
    if (row.caretBlock >= 0) placeCaret(row.caretBlock, row.caretOffset);
    // Taken after the load and before `act`, as the state that the undo has to restore.
    const auto before = drafts();
    row.act(*controller);
    EXPECT_EQ(drafts(), row.after);
    const Composer& composer = controller->document().composer();
    if (row.caretAfterBlock == -1) {
      EXPECT_FALSE(composer.hasSelection());
    }
    if (row.caretAfterBlock >= 0 && composer.hasSelection()) {
      // Cursor positions count through the whole document, so the block's start is subtracted to
      // get an offset. With "one" and "two", block 1 starts at 4 because the separator takes a
      // position; position 6 is then offset 2.
      const QTextCursor cursor = composer.cursor();
      EXPECT_EQ(cursor.block().blockNumber(), row.caretAfterBlock);
      EXPECT_EQ(cursor.position() - cursor.block().position(), row.caretAfterOffset);
    }
    // Skipped for rows that expect no change, such as duplicating an attachment block: there the
    // intent left no step of its own to undo.
    if (row.after != before) {
      controller->handleIntent(UndoIntent{});
      EXPECT_EQ(drafts(), before) << "after undo";
    }
  }
};

// Used both as stored props and inside the expected strings. Since drafts are compared as text,
// `icon` must stay before `color` here.
const std::string kCalloutProps = R"({"icon":"emoji:💡","color":"yellow"})";

// Covers intents that act on whole blocks. Some name their block by uid, such as delete and
// duplicate; others, such as convert and insert, work on the block that holds the caret, so the
// starting caret in those rows decides the result.
TEST_F(EditorIntentsTest, BlockIntentsAreOneUndoableStepEach) {
  const Block p1 = storedBlock("b1", "a1", "paragraph", "one");
  const Block p2 = storedBlock("b2", "a2", "paragraph", "two");
  // Has key a1 so that it sorts before `p2`, the block it is loaded with.
  const Block empty = storedBlock("b3", "a1", "paragraph", "");
  const Block callout = storedBlock("c1", "a2", "callout", "note", 1, kCalloutProps);
  const Block image = storedBlock("i1", "a2", "image", "", 0, R"({"att":"0123456789abcdef0123456789abcdef"})");
  // Converting to a divider depends on the text. The paragraph "one" stays, and a divider and an
  // empty paragraph follow, with the caret in the latter at block 2. An empty paragraph becomes
  // the divider itself, keeps its uid b3, and the caret moves on to b2. In the insert row the spec
  // asks for depth 3 but gets 1, the depth of the caret's block, and the caret ends behind the
  // inserted "H".
  const std::vector<Row> rows = {
      {"delete the only block", {p1}, 0, 1, [](auto& c) { c.handleIntent(DeleteBlockIntent{"b1"}); },
       {"new paragraph 0 [] {}"}, 0, 0},
      {"delete the caret's block moves the caret to the end of the one before", {p1, p2}, 1, 1,
       [](auto& c) { c.handleIntent(DeleteBlockIntent{"b2"}); }, {R"(b1 paragraph 0 [{"t":"one"}] {})"}, 0, 3},
      {"duplicate a callout", {p1, callout}, 1, 0, [](auto& c) { c.handleIntent(DuplicateBlockIntent{"c1"}); },
       {R"(b1 paragraph 0 [{"t":"one"}] {})", R"(c1 callout 1 [{"t":"note"}] )" + std::string(kCalloutProps),
        R"(new callout 1 [{"t":"note"}] )" + std::string(kCalloutProps)},
       2, 4},
      {"duplicate an attachment block does nothing", {p1, image}, 0, 0,
       [](auto& c) { c.handleIntent(DuplicateBlockIntent{"i1"}); },
       {R"(b1 paragraph 0 [{"t":"one"}] {})", R"(i1 image 0 [] {"att":"0123456789abcdef0123456789abcdef"})"}},
      {"convert a callout to a toggle", {callout}, 0, 2, [](auto& c) { c.handleIntent(ConvertBlockIntent{BlockType::toggle}); },
       {R"(c1 toggle 1 [{"t":"note"}] {"collapsed":false})"}, 0, 2},
      {"convert a paragraph with text to a divider", {p1}, 0, 1,
       [](auto& c) { c.handleIntent(ConvertBlockIntent{BlockType::divider}); },
       {R"(b1 paragraph 0 [{"t":"one"}] {})", "new divider 0 [] {}", "new paragraph 0 [] {}"}, 2, 0},
      {"convert an empty paragraph to a divider", {empty, p2}, 0, 0,
       [](auto& c) { c.handleIntent(ConvertBlockIntent{BlockType::divider}); },
       {"b3 divider 0 [] {}", R"(b2 paragraph 0 [{"t":"two"}] {})"}, 1, 0},
      {"insert a block after the caret's block at its depth", {callout, p2}, 0, 1,
       [](auto& c) { c.handleIntent(InsertBlockIntent{BlockSpec::forType(BlockType::heading2, 3, InlineContent::fromText("H"))}); },
       {R"(c1 callout 1 [{"t":"note"}] )" + std::string(kCalloutProps), R"(new heading2 1 [{"t":"H"}] {})",
        R"(b2 paragraph 0 [{"t":"two"}] {})"},
       1, 1},
      {"toggle the to-do at the caret, then a paragraph becomes one", {storedBlock("t1", "a1", "todo", "do", 0, R"({"checked":false})")},
       0, 0, [](auto& c) { c.handleIntent(ToggleTodoIntent{}); }, {R"(t1 todo 0 [{"t":"do"}] {"checked":true})"}},
      {"a paragraph becomes a to-do", {p1}, 0, 0, [](auto& c) { c.handleIntent(ToggleTodoIntent{}); },
       {R"(b1 todo 0 [{"t":"one"}] {"checked":false})"}},
      {"set and remove a block prop", {callout}, 0, 0,
       [](auto& c) {
         // Replaces one value: `icon` keeps its value and its place in front of `color`, as the
         // expected text requires.
         c.handleIntent(SetBlockPropIntent{"c1", "color", ordered_json("pink")});
       },
       {R"(c1 callout 1 [{"t":"note"}] {"icon":"emoji:💡","color":"pink"})"}},
      {"apply a stored block to an untouched empty page", {}, -1, 0,
       [](auto& c) {
         // The block arrives with uid i2 and key a5, yet the draft is expected as `new`, since i2
         // was not loaded. The image comes first with no blank paragraph above it, and an empty
         // paragraph below holds the caret.
         c.handleIntent(ApplyStoredBlockIntent{storedBlock("i2", "a5", "image", "", 0, R"({"att":"x"})")});
       },
       {R"(new image 0 [] {"att":"x"})", "new paragraph 0 [] {}"}, 1, 0},
  };
  for (const auto& row : rows) check(row);
}

// The caret splits its block into head and tail. Text specs join on: the first goes behind the
// head, the last takes the tail. With "headtail" split at 4 and A, B, C pasted, the blocks become
// "headA", "B" and "Ctail", and the caret stands at offset 1 of the last, between the pasted text
// and the tail. A divider cannot take text, so head and tail end up in blocks of their own around
// it.
TEST_F(EditorIntentsTest, PastedSpecsMergeWithTheBlockAtTheCaret) {
  const Block p = storedBlock("b1", "a1", "paragraph", "headtail");
  // A heading with text keeps its type when a paragraph is pasted into it; only the empty
  // paragraph `e` takes on the type of the pasted block.
  const Block h = storedBlock("h1", "a1", "heading2", "headtail");
  const Block e = storedBlock("e1", "a1", "paragraph", "");
  auto text = [](const char* t) { return BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText(t)); };
  // In the last row "a" and "b" take positions 0 and 1, the unknown run 2, and "c" 3, so offset 4
  // lies between "c" and "d". Counting text units alone would put the X behind "d". After the
  // insertion the caret is at 5.
  const std::vector<Row> rows = {
      {"one line into the middle keeps the block's type", {h}, 0, 4,
       [&](auto& c) { c.insertSpecs({text("MID")}); }, {R"(h1 heading2 0 [{"t":"headMIDtail"}] {})"}, 0, 7},
      {"three paragraphs split the block, the last ends with the tail", {p}, 0, 4,
       [&](auto& c) { c.insertSpecs({text("A"), text("B"), text("C")}); },
       {R"(b1 paragraph 0 [{"t":"headA"}] {})", R"(new paragraph 0 [{"t":"B"}] {})",
        R"(new paragraph 0 [{"t":"Ctail"}] {})"},
       2, 1},
      {"a heading into an empty paragraph turns it into the heading", {e}, 0, 0,
       [&](auto& c) { c.insertSpecs({BlockSpec::forType(BlockType::heading1, 0, InlineContent::fromText("Title"))}); },
       {R"(e1 heading1 0 [{"t":"Title"}] {})"}, 0, 5},
      {"a divider first keeps the head and puts the tail after", {p}, 0, 4,
       [&](auto& c) { c.insertSpecs({BlockSpec::forType(BlockType::divider)}); },
       {R"(b1 paragraph 0 [{"t":"head"}] {})", "new divider 0 [] {}", R"(new paragraph 0 [{"t":"tail"}] {})"}, 2, 0},
      {"specs are re-based on the caret's depth", {storedBlock("d1", "a1", "bulleted", "x", 2)}, 0, 1,
       [&](auto& c) {
         // The first spec joins "x" and so stays at depth 2. For the second, 2 + 7 would be 9
         // while the row expects 8, so the new depth is not simply the sum.
         c.insertSpecs({text("A"), BlockSpec::forType(BlockType::bulleted, 7, InlineContent::fromText("deep"))});
       },
       {R"(d1 bulleted 2 [{"t":"xA"}] {})", R"(new bulleted 8 [{"t":"deep"}] {})"}, 1, 4},
      // An unknown run before the caret takes a document position but no
      // text unit: the split and the caret land where the user sees them.
      {"offsets past an unknown run", {withRuns(storedBlock("u1", "a1", "paragraph", ""), R"([{"t":"ab"},{"k":1},{"t":"cd"}])")}, 0, 4,
       [&](auto& c) { c.insertSpecs({text("X")}); }, {R"(u1 paragraph 0 [{"t":"ab"},{"k":1},{"t":"cXd"}] {})"}, 0, 5},
  };
  for (const auto& row : rows) check(row);
}

TEST_F(EditorIntentsTest, TextIntentsChangeTheSelectionOrTheTypingStyle) {
  // Positions used by the cases: "plain " covers 0 to 6, "hi" 6 to 8, "gh" 8 to 10, and the
  // mention takes the single position 10.
  const Block mixed = withRuns(storedBlock("b1", "a1", "paragraph", ""),
                               R"([{"t":"plain "},{"t":"hi","m":["hl:sepia"]},{"t":"gh","m":["hl:pink"]},{"p":"0123456789abcdef0123456789abcdef"}])");
  struct Case {
    const char* name;
    // Equal `from` and `to` give a collapsed caret. The unlink case passes 0 and 0 because its
    // intent finds the mention through its own reference, not through the selection.
    int from;
    int to;
    EditorIntent intent;
    const char* after;
  };
  // Ranges that end inside a run split it: blue over 0 to 5 leaves the space at 5 as a run of its
  // own. Bold over 0 to 8 is added beside the sepia highlight and stops before "gh". The link
  // inserted at 6 does not pick up the highlight of "hi" behind it. The newline in the inserted
  // text stays inside the block instead of starting another.
  const std::vector<Case> cases = {
      {"no colour removes every highlight, named or not", 0, 10, HighlightIntent{std::nullopt},
       R"(b1 paragraph 0 [{"t":"plain high"},{"p":"0123456789abcdef0123456789abcdef"}] {})"},
      {"a colour over the range", 0, 5, HighlightIntent{"blue"},
       R"(b1 paragraph 0 [{"t":"plain","m":["hl:blue"]},{"t":" "},{"t":"hi","m":["hl:sepia"]},{"t":"gh","m":["hl:pink"]},{"p":"0123456789abcdef0123456789abcdef"}] {})"},
      {"bold on where it is missing", 0, 8, ToggleMarkIntent{TextMark::bold},
       R"(b1 paragraph 0 [{"t":"plain ","m":["bold"]},{"t":"hi","m":["bold","hl:sepia"]},{"t":"gh","m":["hl:pink"]},{"p":"0123456789abcdef0123456789abcdef"}] {})"},
      {"a link over the range", 0, 5, SetLinkIntent{"https://example.com", std::nullopt},
       R"(b1 paragraph 0 [{"t":"plain","l":"https://example.com"},{"t":" "},{"t":"hi","m":["hl:sepia"]},{"t":"gh","m":["hl:pink"]},{"p":"0123456789abcdef0123456789abcdef"}] {})"},
      {"a collapsed caret and no label inserts the link itself", 6, 6, SetLinkIntent{"https://x.example", std::nullopt},
       R"(b1 paragraph 0 [{"t":"plain "},{"t":"https://x.example","l":"https://x.example"},{"t":"hi","m":["hl:sepia"]},{"t":"gh","m":["hl:pink"]},{"p":"0123456789abcdef0123456789abcdef"}] {})"},
      {"unlink the mention", 0, 0, UnlinkMentionIntent{MentionReference{"b1", 10, "0123456789abcdef0123456789abcdef"}, "Target"},
       R"(b1 paragraph 0 [{"t":"plain "},{"t":"hi","m":["hl:sepia"]},{"t":"gh","m":["hl:pink"]},{"t":"Target"}] {})"},
      {"insert text at the caret", 2, 2, InsertTextIntent{"\n!"},
       R"(b1 paragraph 0 [{"t":"pl\n!ain "},{"t":"hi","m":["hl:sepia"]},{"t":"gh","m":["hl:pink"]},{"p":"0123456789abcdef0123456789abcdef"}] {})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storedUids.clear();
    load({mixed});
    select(0, c.from, 0, c.to);
    const auto before = drafts();
    controller->handleIntent(c.intent);
    EXPECT_EQ(drafts(), std::vector<std::string>{c.after});
    // One undo must suffice for every case, including those that touch several runs.
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(drafts(), before);
  }
}

TEST_F(EditorIntentsTest, FormatStateFollowsTheSelectionAndTypingStyle) {
  load({withRuns(storedBlock("b1", "a1", "heading1", ""),
                 R"([{"t":"bold","m":["bold","hl:pink"]},{"t":"both","m":["bold","italic"],"l":"https://a.example"}])")});
  controller->setFocused(true);
  // "bold" covers 0 to 4 and "both" 4 to 8, so this range takes in part of each. Only what holds
  // over the whole range is reported: bold is on both runs, while italic and the pink highlight
  // are each on one and drop out.
  select(0, 1, 0, 6);
  auto state = controller->formatState();
  EXPECT_EQ(state.blockUid, "b1");
  EXPECT_EQ(state.blockType, "heading1");
  EXPECT_EQ(state.marks, std::set<TextMark>{TextMark::bold});
  EXPECT_EQ(state.highlight, std::nullopt);
  EXPECT_TRUE(state.hasRange);
  EXPECT_TRUE(state.focused);
  // A collapsed caret: marks from the typing style, the link before the caret.
  placeCaret(0, 6);
  // With no range this changes the typing style and not the stored runs, so the state has to be
  // fetched again to show it.
  controller->handleIntent(ToggleMarkIntent{TextMark::code});
  state = controller->formatState();
  EXPECT_TRUE(state.marks.count(TextMark::code));
  EXPECT_EQ(state.link, "https://a.example");
  EXPECT_FALSE(state.hasRange);
}

// A collapsed toggle hides the blocks that follow it at a greater depth, up to the next block at
// its own depth or less. Here t1 at depth 0 reaches over c1, c2 and c3 and ends at o1; c2 at depth
// 1 reaches only over c3.
TEST_F(EditorIntentsTest, CollapsedTogglesHideTheirDeeperBlocks) {
  load({storedBlock("t1", "a1", "toggle", "t", 0, R"({"collapsed":false})"), storedBlock("c1", "a2", "paragraph", "in", 1),
        storedBlock("c2", "a3", "toggle", "inner", 1, R"({"collapsed":true})"), storedBlock("c3", "a4", "paragraph", "deep", 2),
        storedBlock("o1", "a5", "paragraph", "out", 0)});
  // c2 is loaded collapsed, so its child is hidden before any intent runs.
  EXPECT_EQ(controller->hiddenBlocks(), QSet<QString>{"c3"});
  controller->handleIntent(ToggleCollapsedIntent{"t1"});
  EXPECT_EQ(controller->hiddenBlocks(), (QSet<QString>{"c1", "c2", "c3"}));
  EXPECT_FALSE(controller->document().blockAt(1).isVisible());
  EXPECT_TRUE(controller->document().blockAt(4).isVisible());
  // c2 is itself hidden at this point and can still be toggled. Without this step, opening t1
  // would bring back c1 and c2 but leave c3 hidden under c2.
  controller->handleIntent(ToggleCollapsedIntent{"c2"});
  controller->handleIntent(ToggleCollapsedIntent{"t1"});
  EXPECT_TRUE(controller->hiddenBlocks().isEmpty());
  EXPECT_TRUE(controller->document().blockAt(3).isVisible());
}

TEST_F(EditorIntentsTest, UndoThatRemovesTheCaretsBlockPutsTheCaretAtTheEnd) {
  load({storedBlock("b1", "a1", "paragraph", "one"), storedBlock("b2", "a2", "paragraph", "two")});
  placeCaret(0, 1);
  controller->handleIntent(InsertBlockIntent{BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText("new"))});
  // If nothing was inserted, the undo would have no block to remove and the caret checks below
  // would prove nothing.
  ASSERT_EQ(controller->document().nodeCount(), 3);
  controller->handleIntent(UndoIntent{});
  const QTextCursor cursor = controller->document().composer().cursor();
  // The caret lands behind "two", at the end of the document, and not back at offset 1 of b1 where
  // it was before the insertion.
  EXPECT_EQ(cursor.block().blockNumber(), 1);
  EXPECT_EQ(cursor.position() - cursor.block().position(), 3);
  controller->handleIntent(SelectAllIntent{});
  // Three characters, one block separator, three characters.
  EXPECT_EQ(controller->document().composer().cursor().selectionEnd() - controller->document().composer().cursor().selectionStart(), 7);
}

TEST_F(EditorIntentsTest, BlocksMadeOutsideTheEditorGoAfterTheAnchorTheCaretOrTheEnd) {
  load({});
  const auto empty = BlockInsertSlot::after(*controller, std::nullopt);
  // A page without stored blocks has no neighbour on either side to bound the key.
  EXPECT_EQ(empty.sortKey, "a0");
  EXPECT_EQ(empty.depth, 0);

  storedUids.clear();
  load({storedBlock("b1", "a1", "paragraph", "one"), storedBlock("b2", "a2", "bulleted", "two", 1)});
  placeCaret(0, 1);
  struct Case {
    std::optional<std::string> anchor;
    std::string key;
    int depth;
  };
  // The anchor's depth is taken over along with its place: behind b2 the slot has depth 1. An
  // anchor that is not on the page gives way to the caret's block, so "missing" yields the same
  // slot as b1.
  for (const auto& c : std::vector<Case>{{"b2", SortKey::between("a2", std::nullopt), 1},
                                         {"b1", SortKey::between("a1", "a2"), 0},
                                         {"missing", SortKey::between("a1", "a2"), 0}}) {
    const auto slot = BlockInsertSlot::after(*controller, c.anchor);
    EXPECT_EQ(slot.sortKey, c.key) << *c.anchor;
    EXPECT_EQ(slot.depth, c.depth) << *c.anchor;
  }
  const auto placement = NewBlockPlacement::forNode(*controller);
  // Without a node the placement names the block that holds the caret.
  EXPECT_EQ(placement.uid, "b1");

  // Stored neighbours with a malformed key ("a10" ends in "0") or equal keys
  // bound nothing instead of failing the insertion.
  storedUids.clear();
  load({storedBlock("b1", "a1", "paragraph", "one"), storedBlock("b2", "a10", "paragraph", "two"),
        storedBlock("b3", "a3", "paragraph", "three"), storedBlock("b4", "a3", "paragraph", "four")});
  // After b1 the malformed key of b2 is dropped as the upper bound. After b2 its own key is
  // dropped as the lower bound, leaving only a3 above. After b3 the next key is equal, so no key
  // fits between them and only the lower bound stays.
  for (const auto& [anchor, key] : std::vector<std::pair<std::string, std::string>>{
           {"b1", SortKey::between("a1", std::nullopt)},
           {"b2", SortKey::between(std::nullopt, "a3")},
           {"b3", SortKey::between("a3", std::nullopt)}}) {
    EXPECT_EQ(BlockInsertSlot::after(*controller, anchor).sortKey, key) << anchor;
  }
}

}  // namespace
}  // namespace vellumo
