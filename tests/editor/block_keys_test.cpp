// Enter, Backspace and Delete in the page editor view, pressed with QTest
// key events: the blocks they leave, a block format equal to that of the
// same blocks loaded afresh (no formatting left over from the old type),
// the caret, one undo step, and the markdown shortcuts on the result.
#include <gtest/gtest.h>

#include <QTest>

#include "editor/document/block_node_factory.h"
#include "editor/ui/page_editor_view.h"
#include "editor_fixture.h"
#include "view_fixture.h"

namespace vellumo {
namespace {

using testing::ManualClock;
using testing::storedBlock;

// Runs tables of key presses against a real view and compares the whole page as text. A row names
// a starting page, a caret and a key; runRow loads the page through the fixture, presses the key,
// and reads the blocks back through drafts as one line each, so a wrong uid, type, depth, text or
// prop shows up as a string difference. enterRows and deleteRows build the tables, while the last
// three tests drive the fixture directly. The fixture's open must come before any other call on
// it, since it creates the controller and view that the rest use.
const std::string kCheckedTodo = R"({"checked":true})";
const std::string kCallout = R"({"icon":"emoji:🔥","color":"blue"})";
const std::string kOpenToggle = R"({"collapsed":false})";
const std::string kClosedToggle = R"({"collapsed":true})";
// Expected lines append these JSON constants as they stand and are compared as text with a dump of
// the draft's props, so key order and spacing matter here as well as the values.
const std::string kCode = R"({"language":"c","wrap":false})";

// "first" paragraph, the block under test as b2, "last" paragraph.
std::vector<Block> around(const std::string& type, const std::string& text, int depth = 0,
                          const std::string& props = "{}") {
  // The block under test has index 1 and a plain neighbour on each side, so a key that wrongly
  // touches the block above or below changes an expected line. The neighbours sit at depth 0
  // whatever depth the middle block gets.
  return {storedBlock("b1", "a1", "paragraph", "first"), storedBlock("b2", "a2", type, text, depth, props),
          storedBlock("b3", "a3", "paragraph", "last")};
}

// Joins the "t" strings of the runs and leaves out their formatting, so the rows compare wording
// only. A run without "t" adds nothing.
std::string plain(const BlockText& text) {
  std::string out;
  for (const auto& run : text.toJsonList()) {
    if (run.contains("t")) out += run["t"].get<std::string>();
  }
  return out;
}

// One key press and what it must leave. Block numbers count from 0 over the whole page, including
// blocks a collapsed toggle hides: in the collapsed toggle rows the hidden child is block 1.
struct Row {
  std::string name;
  std::vector<Block> page;
  int block;   // the caret's block
  int offset;  // and its document offset
  Qt::Key key;
  // Every block afterwards, "uid type depth text" (+ props when not empty);
  // blocks made by the key are "new".
  std::vector<std::string> after;
  // Block number and offset in that block once the key is handled. The typing step puts the caret
  // here again before it starts.
  std::pair<int, int> caret;
  // Typed at the caret afterwards, and the caret block's type it makes.
  std::string typed = {};
  // Read only when typed is not empty; a row that leaves both out ends after the undo and redo
  // checks.
  std::string typedType = {};
};

// Holds one page at a time and turns its state into comparable values. Its members are public
// because runRow, a free function, works on it from outside.
class BlockKeysTest : public ::testing::Test {
 public:
  void open(std::vector<Block> blocks) {
    // The old view goes before the controller it was built on is replaced below; the other order
    // would leave a live view over a destroyed controller.
    view.reset();
    stored.clear();
    // The uids have to be noted before the blocks are moved into load.
    for (const auto& block : blocks) stored.push_back(block.uid);
    controller = std::make_unique<EditorController>("page", EditorHost{}, clock);
    controller->load(std::move(blocks));
    view = testing::shownView(*controller);
  }
  QTextBlock blockAt(int index) const { return controller->document().blockAt(index); }
  void placeCaret(int block, int offset) { testing::placeCaretIn(*view, blockAt(block), offset); }
  std::vector<std::string> drafts() {
    std::vector<std::string> out;
    for (const auto& d : controller->sync().draftsFor()) {
      // A uid made during the test can't be known beforehand, so one that was not loaded prints as
      // "new". This also shows which half of a split kept the old identity.
      const bool known = std::find(stored.begin(), stored.end(), d.uid) != stored.end();
      std::string line = (known ? d.uid : "new") + " " + d.type + " " + std::to_string(d.depth) + " " + plain(d.text);
      if (!d.props.empty()) line += " " + d.props.dump();
      out.push_back(line);
    }
    return out;
  }
  // Each block's format next to that of the same drafts loaded into a new
  // document; the names of the blocks whose formats differ.
  std::vector<std::string> staleFormats() {
    // Pairs draft i with block i, so it relies on the drafts coming one per block in document
    // order. The fresh nodes take the live blocks' ids, which keeps an id from being the cause of
    // a difference.
    std::vector<EditorNode> nodes;
    const auto all = controller->sync().draftsFor();
    for (int i = 0; i < int(all.size()); ++i) {
      nodes.push_back(BlockNodeFactory::nodeFor(DocumentNodes::idOf(blockAt(i)), BlockContent::fromDraft(all[i])));
    }
    EditorDocument fresh;
    fresh.load(nodes);
    std::vector<std::string> stale;
    for (int i = 0; i < fresh.nodeCount(); ++i) {
      // A block that became a paragraph but kept, say, its old list margin has the right draft and
      // still fails here, which comparing drafts alone would miss.
      if (blockAt(i).blockFormat() != fresh.blockAt(i).blockFormat()) stale.push_back(std::to_string(i) + " " + all[i].type);
    }
    return stale;
  }
  std::pair<int, int> caret() const {
    const QTextCursor cursor = view->textCursor();
    return {cursor.blockNumber(), cursor.positionInBlock()};
  }

  ManualClock clock;
  std::unique_ptr<EditorController> controller;
  // Declared after the controller so that it is destroyed first, as members go in reverse order.
  std::unique_ptr<PageEditorView> view;
  // Uids of the page last opened, which drafts uses to tell loaded blocks from new ones.
  std::vector<std::string> stored;
};

void runRow(BlockKeysTest& test, const Row& row);

std::vector<Row> enterRows() {
  // Offset 4 is the end of "abcd". The caller passes the whole expected line of the new block
  // because its type depends on the rule: a paragraph after a heading, another item after a list
  // item.
  const auto end = [](const std::string& type, const std::string& props, const std::string& newBlock) {
    return Row{"enter at the end of " + type, around(type, "abcd", 0, props), 1, 4, Qt::Key_Return,
               {"b1 paragraph 0 first", "b2 " + type + " 0 abcd" + (props == "{}" ? "" : " " + props), newBlock,
                "b3 paragraph 0 last"},
               {2, 0}};
  };
  // Offset 2 splits "abcd" into "ab" and "cd". The first half keeps uid b2 and its props; the
  // second is a new block of the same type whose props may differ, hence tailProps.
  const auto middle = [](const std::string& type, const std::string& props, const std::string& tailProps) {
    const std::string p = props == "{}" ? "" : " " + props;
    const std::string t = tailProps == "{}" ? "" : " " + tailProps;
    return Row{"enter in the middle of " + type, around(type, "abcd", 0, props), 1, 2, Qt::Key_Return,
               {"b1 paragraph 0 first", "b2 " + type + " 0 ab" + p, "new " + type + " 0 cd" + t, "b3 paragraph 0 last"},
               {2, 0}};
  };
  // At offset 0 the new empty block goes above and the text keeps uid b2. The caret stays with the
  // text, which has moved from block 1 to block 2.
  const auto start = [](const std::string& type, const std::string& props, const std::string& newBlock) {
    return Row{"enter at the start of " + type, around(type, "abcd", 0, props), 1, 0, Qt::Key_Return,
               {"b1 paragraph 0 first", newBlock, "b2 " + type + " 0 abcd" + (props == "{}" ? "" : " " + props),
                "b3 paragraph 0 last"},
               {2, 0}};
  };
  const std::string para = "new paragraph 0 ";
  const std::string uncheckedTodo = R"(new todo 0  {"checked":false})";
  std::vector<Row> rows;
  for (const char* heading : {"heading1", "heading2", "heading3"}) {
    rows.push_back(end(heading, "{}", para));
    rows.push_back(middle(heading, "{}", "{}"));
    rows.push_back(start(heading, "{}", para));
  }
  // The tail of a split takes over the props here: a callout's second half keeps icon and color.
  // Enter at either edge still makes a plain paragraph.
  for (const auto& [type, props, tailProps] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"paragraph", "{}", "{}"},
           {"quote", "{}", "{}"},
           {"callout", kCallout, kCallout},
           {"toggle", kOpenToggle, kOpenToggle}}) {
    rows.push_back(end(type, props, para));
    rows.push_back(middle(type, props, tailProps));
    rows.push_back(start(type, props, para));
  }
  // Unlike headings and quotes, list items make another item of their own type at both edges, so a
  // list can grow in either direction.
  for (const char* list : {"bulleted", "numbered"}) {
    rows.push_back(end(list, "{}", "new " + std::string(list) + " 0 "));
    rows.push_back(middle(list, "{}", "{}"));
    rows.push_back(start(list, "{}", "new " + std::string(list) + " 0 "));
  }
  // A checked to-do stays checked, but the block Enter makes starts unchecked in all three places,
  // even when it receives half of the text.
  rows.push_back(end("todo", kCheckedTodo, uncheckedTodo));
  rows.push_back(middle("todo", kCheckedTodo, R"({"checked":false})"));
  rows.push_back(start("todo", kCheckedTodo, uncheckedTodo));

  // Inside code, Enter is a newline of the block; twice at the end leaves it.
  const std::string code = " " + kCode;
  // The break counts as one character of the block, so the caret goes from offset 4 to 5 and no
  // block is added.
  rows.push_back({"enter at the end of code", around("code", "abcd", 0, kCode), 1, 4, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 code 0 abcd\n" + code, "b3 paragraph 0 last"}, {1, 5}});
  rows.push_back({"enter in the middle of code", around("code", "abcd", 0, kCode), 1, 2, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 code 0 ab\ncd" + code, "b3 paragraph 0 last"}, {1, 3}});
  rows.push_back({"enter at the start of code", around("code", "abcd", 0, kCode), 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 code 0 \nabcd" + code, "b3 paragraph 0 last"}, {1, 1}});
  // The stored text spells the break as a backslash and an n, which load as one character, so
  // offset 5 is the empty last line. Enter there removes that break, leaving "abcd", and starts a
  // paragraph below.
  rows.push_back({"enter after an empty last line of code", around("code", "abcd\\n", 0, kCode), 1, 5, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 code 0 abcd" + code, para, "b3 paragraph 0 last"}, {2, 0},
                  "# ", "heading1"});

  // An empty item ends its list: one level out, then a paragraph.
  rows.push_back({"enter on an empty bulleted item", around("bulleted", ""), 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 paragraph 0 ", "b3 paragraph 0 last"}, {1, 0}, "[] ", "todo"});
  rows.push_back({"enter on an empty numbered item", around("numbered", ""), 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 paragraph 0 ", "b3 paragraph 0 last"}, {1, 0}, "- ", "bulleted"});
  // The checked prop has to go with the type: the paragraph's line carries no props at all.
  rows.push_back({"enter on an empty to-do", around("todo", "", 0, kCheckedTodo), 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 paragraph 0 ", "b3 paragraph 0 last"}, {1, 0}, "# ", "heading1"});
  // Only the depth changes, from 1 to 0; the block is still a bulleted item. A second Enter would
  // then meet the unindented case above.
  rows.push_back({"enter on an empty indented bulleted item", around("bulleted", "", 1), 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 bulleted 0 ", "b3 paragraph 0 last"}, {1, 0}});
  // Stored without props, yet expected with "checked" written out as false, because a to-do's
  // draft states it either way.
  rows.push_back({"enter on an empty indented to-do", around("todo", "", 1), 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", R"(b2 todo 0  {"checked":false})", "b3 paragraph 0 last"}, {1, 0}});
  rows.push_back({"enter at the end of an indented item", around("bulleted", "abcd", 1), 1, 4, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 bulleted 1 abcd", "new bulleted 1 ", "b3 paragraph 0 last"}, {2, 0}});
  // In an empty block offset 0 is both start and end. The end rule wins: the heading stays where
  // it is and the caret moves to the paragraph below it.
  rows.push_back({"enter in an empty heading", around("heading2", ""), 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 heading2 0 ", para, "b3 paragraph 0 last"}, {2, 0}, "[] ", "todo"});
  rows.push_back({"enter at the end of a heading, then a to-do", around("heading1", "abcd"), 1, 4, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 heading1 0 abcd", para, "b3 paragraph 0 last"}, {2, 0}, "[] ", "todo"});

  // A collapsed toggle keeps what it hides: the new block goes after it.
  const std::vector<Block> closed = {storedBlock("b1", "a1", "toggle", "abcd", 0, kClosedToggle),
                                     storedBlock("b2", "a2", "paragraph", "kid", 1),
                                     storedBlock("b3", "a3", "paragraph", "last")};
  // Placed directly under the toggle, the paragraph would come between it and its child, so it
  // goes to block 2, past "kid".
  rows.push_back({"enter at the end of a collapsed toggle", closed, 0, 4, Qt::Key_Return,
                  {"b1 toggle 0 abcd " + kClosedToggle, "b2 paragraph 1 kid", para, "b3 paragraph 0 last"}, {2, 0}});
  // The child stays with the first half, which is still collapsed. The second half is a new toggle
  // that starts open and has nothing under it.
  rows.push_back({"enter in the middle of a collapsed toggle", closed, 0, 2, Qt::Key_Return,
                  {"b1 toggle 0 ab " + kClosedToggle, "b2 paragraph 1 kid", "new toggle 0 cd " + kOpenToggle,
                   "b3 paragraph 0 last"},
                  {2, 0}});

  // Embeds never take a split: a paragraph goes above or below.
  const std::vector<Block> divider = {storedBlock("b1", "a1", "paragraph", "first"),
                                      storedBlock("b2", "a2", "divider", ""),
                                      storedBlock("b3", "a3", "paragraph", "last")};
  // An embed takes up one position in its block: offset 0 is before it and offset 1 after it.
  rows.push_back({"enter after a divider", divider, 1, 1, Qt::Key_Return,
                  {"b1 paragraph 0 first", "b2 divider 0 ", para, "b3 paragraph 0 last"}, {2, 0}, "- ", "bulleted"});
  // The caret stays on the divider, which the new paragraph pushes down to block 2.
  rows.push_back({"enter before a divider", divider, 1, 0, Qt::Key_Return,
                  {"b1 paragraph 0 first", para, "b2 divider 0 ", "b3 paragraph 0 last"}, {2, 0}});
  return rows;
}

std::vector<Row> deleteRows() {
  std::vector<Row> rows;
  for (const auto& [type, props] : std::vector<std::pair<std::string, std::string>>{
           {"heading1", "{}"}, {"heading2", "{}"}, {"heading3", "{}"}, {"bulleted", "{}"}, {"numbered", "{}"},
           {"todo", kCheckedTodo}, {"quote", "{}"}, {"callout", kCallout}, {"toggle", kClosedToggle}, {"code", kCode}}) {
    // The first Backspace takes away only the type and its props. Text and uid stay, and nothing
    // is joined to "first" yet.
    rows.push_back({"backspace at the start of " + type, around(type, "abcd", 0, props), 1, 0, Qt::Key_Backspace,
                    {"b1 paragraph 0 first", "b2 paragraph 0 abcd", "b3 paragraph 0 last"}, {1, 0}, "[] ", "todo"});
  }
  // An indented item is undone in stages, one per key press: the type goes first and depth 1
  // stays, the next row drops the depth, and the row after that joins the text to the block above.
  rows.push_back({"backspace at the start of an indented item", around("bulleted", "abcd", 1), 1, 0, Qt::Key_Backspace,
                  {"b1 paragraph 0 first", "b2 paragraph 1 abcd", "b3 paragraph 0 last"}, {1, 0}, "- ", "bulleted"});
  rows.push_back({"backspace at the start of an indented paragraph", around("paragraph", "abcd", 1), 1, 0,
                  Qt::Key_Backspace, {"b1 paragraph 0 first", "b2 paragraph 0 abcd", "b3 paragraph 0 last"}, {1, 0}});
  // The joined block keeps the uid and type of the upper one, and the caret stands at the seam,
  // offset 5 after "first".
  rows.push_back({"backspace at the start of a paragraph joins it to the block above", around("paragraph", "abcd"), 1, 0,
                  Qt::Key_Backspace, {"b1 paragraph 0 firstabcd", "b3 paragraph 0 last"}, {0, 5}});
  rows.push_back({"backspace in an empty paragraph after a list item",
                  {storedBlock("b1", "a1", "bulleted", "item"), storedBlock("b2", "a2", "paragraph", "")}, 1, 0,
                  Qt::Key_Backspace, {"b1 bulleted 0 item"}, {0, 4}});
  // Nothing lies above and there is no type or depth to remove, so the page stays as it was. The
  // undo check in runRow then also shows that the key left no step that alters the page.
  rows.push_back({"backspace at the start of the first block", around("paragraph", "abcd"), 0, 0, Qt::Key_Backspace,
                  {"b1 paragraph 0 first", "b2 paragraph 0 abcd", "b3 paragraph 0 last"}, {0, 0}});
  // The block directly above is the hidden "kid", but the text joins the visible toggle head:
  // "head" becomes "headabcd" with the caret at 4, and the child stays beneath it.
  rows.push_back({"backspace after a collapsed toggle joins the toggle",
                  {storedBlock("b1", "a1", "toggle", "head", 0, kClosedToggle), storedBlock("b2", "a2", "paragraph", "kid", 1),
                   storedBlock("b3", "a3", "paragraph", "abcd")},
                  2, 0, Qt::Key_Backspace, {"b1 toggle 0 headabcd " + kClosedToggle, "b2 paragraph 1 kid"}, {0, 4}});

  const auto afterEmbed = [](const std::string& type, const std::string& props, const std::string& text) {
    return std::vector<Block>{storedBlock("b1", "a1", "paragraph", "first"), storedBlock("b2", "a2", type, "", 0, props),
                              storedBlock("b3", "a3", "paragraph", text)};
  };
  const std::string image = R"({"att":"f00d","name":"cat.png"})";
  // The divider goes, not the paragraph, so the caret keeps its place before "abcd" while the
  // block's number falls from 2 to 1.
  rows.push_back({"backspace after a divider removes it", afterEmbed("divider", "{}", "abcd"), 2, 0, Qt::Key_Backspace,
                  {"b1 paragraph 0 first", "b3 paragraph 0 abcd"}, {1, 0}});
  // With no text to keep, the empty paragraph is removed instead and the divider stays, with the
  // caret just after it at offset 1.
  rows.push_back({"backspace in an empty paragraph after a divider", afterEmbed("divider", "{}", ""), 2, 0,
                  Qt::Key_Backspace, {"b1 paragraph 0 first", "b2 divider 0 "}, {1, 1}});
  // An image holds an attachment, unlike a divider, and neither Backspace after it nor Delete on
  // it may remove it; the caret doesn't move either.
  rows.push_back({"backspace after an image keeps it", afterEmbed("image", image, "abcd"), 2, 0, Qt::Key_Backspace,
                  {"b1 paragraph 0 first", "b2 image 0  " + image, "b3 paragraph 0 abcd"}, {2, 0}});
  rows.push_back({"backspace on a divider removes it", afterEmbed("divider", "{}", "abcd"), 1, 1, Qt::Key_Backspace,
                  {"b1 paragraph 0 first", "b3 paragraph 0 abcd"}, {0, 5}});
  rows.push_back({"delete before a divider removes it", afterEmbed("divider", "{}", "abcd"), 0, 5, Qt::Key_Delete,
                  {"b1 paragraph 0 first", "b3 paragraph 0 abcd"}, {0, 5}});
  rows.push_back({"delete on an image keeps it", afterEmbed("image", image, "abcd"), 1, 0, Qt::Key_Delete,
                  {"b1 paragraph 0 first", "b2 image 0  " + image, "b3 paragraph 0 abcd"}, {1, 0}});
  // A removal that leaves a to-do two levels deeper than the block above.
  rows.push_back({"delete joins an empty block between to-dos",
                  {storedBlock("b1", "a1", "todo", "a"), storedBlock("b2", "a2", "paragraph", "", 1),
                   storedBlock("b3", "a3", "todo", "b", 2)},
                  0, 1, Qt::Key_Delete, {R"(b1 todo 0 a {"checked":false})", R"(b3 todo 1 b {"checked":false})"}, {0, 1}});
  // The upper block decides the type: the paragraph "last" becomes part of the heading, and the
  // caret stays at 4, before the joined text.
  rows.push_back({"delete at the end joins the next text block", around("heading1", "abcd"), 1, 4, Qt::Key_Delete,
                  {"b1 paragraph 0 first", "b2 heading1 0 abcdlast"}, {1, 4}});
  return rows;
}

void runRow(BlockKeysTest& test, const Row& row) {
  SCOPED_TRACE(row.name);
  test.open(row.page);
  const auto before = test.drafts();
  test.placeCaret(row.block, row.offset);
  // The key goes through the view's own event handling, so the row covers the path a real press
  // takes and not just the controller.
  QTest::keyClick(test.view.get(), row.key);
  const auto after = test.drafts();
  EXPECT_EQ(after, row.after);
  EXPECT_EQ(test.staleFormats(), std::vector<std::string>{});
  EXPECT_EQ(test.caret(), row.caret);
  // One undo step gives the page back, formats included; redo repeats it.
  const bool changed = after != before;
  // Pressed for unchanged rows too, where it must find nothing to take back. Redo is tried only
  // when the key changed something.
  QTest::keyClick(test.view.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(test.drafts(), before);
  EXPECT_EQ(test.staleFormats(), std::vector<std::string>{});
  if (changed) {
    QTest::keyClick(test.view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(test.drafts(), after);
    EXPECT_EQ(test.staleFormats(), std::vector<std::string>{});
  }
  if (row.typed.empty()) return;
  // The undo and redo above may have moved the caret, so it is put back where the key left it
  // before typing.
  test.placeCaret(row.caret.first, row.caret.second);
  QTest::keyClicks(test.view.get(), QString::fromStdString(row.typed));
  const auto draft = test.controller->draftForNodeId(DocumentNodes::idOf(test.view->textCursor().block()));
  // Guards the dereference below. A fatal assertion returns from this function only, so the
  // calling loop still goes on to the next row.
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->type, row.typedType);
  EXPECT_EQ(test.staleFormats(), std::vector<std::string>{});
}

TEST_F(BlockKeysTest, EnterSplitsEachBlockTypeByItsRule) {
  for (const auto& row : enterRows()) runRow(*this, row);
}

TEST_F(BlockKeysTest, BackspaceAndDeleteAtABlockEdge) {
  for (const auto& row : deleteRows()) runRow(*this, row);
}

TEST_F(BlockKeysTest, EnterOverASelectionReplacesItInOneStep) {
  struct Case {
    const char* name;
    std::pair<int, int> from;
    std::pair<int, int> to;
    std::vector<std::string> after;
  };
  // Each case acts as a deletion followed by Enter at the gap. Across blocks, "first" and "abcd"
  // first close up to "ficd" in b1, and the split gives "fi" and a new "cd"; the heading's uid and
  // type are lost with its start.
  for (const auto& c : std::vector<Case>{
           {"inside a block", {1, 1}, {1, 3}, {"b1 paragraph 0 first", "b2 heading1 0 a", "new heading1 0 d", "b3 paragraph 0 last"}},
           {"to the end of a heading", {1, 2}, {1, 4}, {"b1 paragraph 0 first", "b2 heading1 0 ab", "new paragraph 0 ", "b3 paragraph 0 last"}},
           {"across blocks", {0, 2}, {1, 2}, {"b1 paragraph 0 fi", "new paragraph 0 cd", "b3 paragraph 0 last"}},
       }) {
    SCOPED_TRACE(c.name);
    open(around("heading1", "abcd"));
    const auto before = drafts();
    QTextCursor cursor(blockAt(c.from.first));
    // The first call sets the anchor and the second drags only the position, which makes the
    // selection. Offsets are within a block, so each is added to its block's position in the
    // document.
    cursor.setPosition(blockAt(c.from.first).position() + c.from.second);
    cursor.setPosition(blockAt(c.to.first).position() + c.to.second, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(drafts(), c.after);
    EXPECT_EQ(staleFormats(), std::vector<std::string>{});
    // A single undo has to bring back both the removed text and the unsplit block; if they were
    // two steps, the page would still lack the selection here.
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(drafts(), before);
  }
}

TEST_F(BlockKeysTest, ShiftEnterBreaksTheLineInsideTheBlock) {
  open(around("heading1", "abcd"));
  placeCaret(1, 2);
  QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(drafts(), (std::vector<std::string>{"b1 paragraph 0 first", "b2 heading1 0 ab\ncd", "b3 paragraph 0 last"}));
}

TEST_F(BlockKeysTest, ARunOfEntersAndShortcutsBuildsAList) {
  // What a person types: a heading, a paragraph, a list that ends, a to-do.
  open({});
  placeCaret(0, 0);
  // A "\r" entry stands for a press of Enter and the others are typed character by character, so
  // the shortcuts fire as their space arrives.
  for (const char* part : {"# Title", "\r", "text", "\r", "- a", "\r", "\r", "[] task"}) {
    if (std::string(part) == "\r") {
      QTest::keyClick(view.get(), Qt::Key_Return);
    } else {
      QTest::keyClicks(view.get(), part);
    }
  }
  stored.clear();
  // Four Enters leave only four blocks, the first included, because the last one turned the empty
  // list item into a paragraph in place. "[] " then made that paragraph the to-do.
  EXPECT_EQ(drafts(), (std::vector<std::string>{"new heading1 0 Title", "new paragraph 0 text", "new bulleted 0 a",
                                                R"(new todo 0 task {"checked":false})"}));
  EXPECT_EQ(staleFormats(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vellumo
