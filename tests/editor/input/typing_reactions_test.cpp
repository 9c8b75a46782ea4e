// Markdown shortcuts and inline triggers, typed with key events and input
// method events into a QTextEdit showing the page.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QTest>

#include <set>

#include "../editor_fixture.h"
#include "editor/input/typing_reactions.h"
#include "editor/input/ui/editor_input_filter.h"

namespace vellumo {
namespace {

using testing::storedBlock;

// The block types that every shortcut is tried in. Divider is missing here and appears just as a
// result.
const char* kAllTypes[] = {"paragraph", "heading1", "heading2", "heading3", "quote", "callout",
                           "toggle",    "code",     "bulleted", "numbered", "todo"};
// The types in which a prefix at the start of the block turns it into a heading, list item or
// quote. List items, to-dos and code keep the characters as typed.
const std::set<std::string> kParagraphBased = {"paragraph", "heading1", "heading2", "heading3",
                                               "quote",     "callout",  "toggle"};
// For the to-do and code fence shortcuts, which leave even headings and quotes alone.
const std::set<std::string> kPlainParagraph = {"paragraph"};
// For inline marks, the dash, links and the divider: all the types above except code.
const std::set<std::string> kTextNotCode = {"paragraph", "heading1", "heading2", "heading3", "quote", "callout",
                                            "toggle",    "bulleted", "numbered", "todo"};

// Serves both as the stored props of a block and as the props expected back. The comparison is on
// text, so the order of the keys has to match what dump() writes.
std::string propsOf(const std::string& type) {
  if (type == "todo") return R"({"checked":false})";
  if (type == "toggle") return R"({"collapsed":false})";
  if (type == "callout") return R"({"icon":"emoji:💡","color":"yellow"})";
  if (type == "code") return R"({"language":"","wrap":false})";
  return "{}";
}

class TypingReactionsTest : public testing::EditorTest {
 protected:
  // May be called repeatedly in one test. The old filter goes first because it refers to the
  // editor, controller and reactions of the previous page; new ones are built after load() so that
  // they refer to the current controller. The shortcuts flag goes to the host and to the reactions
  // alike.
  void open(std::vector<Block> blocks, bool shortcuts = true) {
    filter.reset();
    host.markdownShortcuts = shortcuts;
    load(std::move(blocks));
    reactions = std::make_unique<TypingReactions>(*controller, shortcuts);
    filter = std::make_unique<EditorInputFilter>(*edit, *controller, *reactions);
  }
  void TearDown() override {
    // The filter refers to the editor and the controller, so it goes before the base class tears
    // down its part.
    filter.reset();
    EditorTest::TearDown();
  }
  // "type text props" per block.
  std::vector<std::string> blocks() {
    // Leaves out uid and depth, which the shortcut tests don't compare; drafts() is used where
    // they matter.
    std::vector<std::string> out;
    for (const auto& d : controller->sync().draftsFor()) out.push_back(d.type + " " + d.text.toJsonText() + " " + d.props.dump());
    return out;
  }
  // Key presses; a character beyond ASCII has no key code of its own.
  void typeText(const QString& text) {
    for (QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(edit.get(), char(c.unicode()));
      } else {
        // The bullet "•" comes this way: the event carries the character as its text, with no
        // matching key.
        QTest::sendKeyEvent(QTest::Click, edit.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }
  // The first argument is text still being composed, the second is text that enters the document.
  // sendEvent() delivers at once, so any reaction has happened when this returns.
  void commit(const QString& preedit, const QString& commitText) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commitText);
    QCoreApplication::sendEvent(edit.get(), &event);
  }

  std::unique_ptr<TypingReactions> reactions;
  // Declared after reactions so that it is destroyed before them, as it holds a reference to them.
  std::unique_ptr<EditorInputFilter> filter;
};

struct Shortcut {
  const char* name;
  QString typed;
  std::set<std::string> appliesTo;
  // What the block is afterwards where it applies ("" keeps the type); a
  // divider row gives two blocks.
  std::vector<std::string> result;
  // The text as typed where it does not apply; the block keeps its type.
  std::string kept;
};

// A row with an empty set of types must stay as typed everywhere, such as "[x] " or the unbalanced
// "**b*". Four hashes still give heading3. The space after a web address triggers the link but
// stays outside it.
const std::vector<Shortcut>& shortcuts() {
  static const std::vector<Shortcut> rows = {
      {"heading 1", "# ", kParagraphBased, {R"(heading1 [] {})"}, R"([{"t":"# "}])"},
      {"heading 2", "## ", kParagraphBased, {R"(heading2 [] {})"}, R"([{"t":"## "}])"},
      {"heading 3", "### ", kParagraphBased, {R"(heading3 [] {})"}, R"([{"t":"### "}])"},
      {"heading 4 is 3", "#### ", kParagraphBased, {R"(heading3 [] {})"}, R"([{"t":"#### "}])"},
      {"bullet hyphen", "- ", kParagraphBased, {R"(bulleted [] {})"}, R"([{"t":"- "}])"},
      {"bullet star", "* ", kParagraphBased, {R"(bulleted [] {})"}, R"([{"t":"* "}])"},
      {"bullet dot", "• ", kParagraphBased, {R"(bulleted [] {})"}, R"([{"t":"• "}])"},
      {"numbered", "1. ", kParagraphBased, {R"(numbered [] {})"}, R"([{"t":"1. "}])"},
      {"numbered parenthesis", "1) ", kParagraphBased, {R"(numbered [] {})"}, R"([{"t":"1) "}])"},
      {"quote", "> ", kParagraphBased, {R"(quote [] {})"}, R"([{"t":"> "}])"},
      {"divider", "--- ", kTextNotCode, {R"(divider [] {})", ""}, R"([{"t":"--- "}])"},
      {"to-do", "[] ", kPlainParagraph, {R"(todo [] {"checked":false})"}, R"([{"t":"[] "}])"},
      {"to-do with space", "[ ] ", kPlainParagraph, {R"(todo [] {"checked":false})"}, R"([{"t":"[ ] "}])"},
      {"checked box is no to-do", "[x] ", {}, {}, R"([{"t":"[x] "}])"},
      {"code fence", "```", kPlainParagraph, {R"(code [] {"language":"","wrap":false})"}, R"([{"t":"```"}])"},
      {"bold", "a **b**", kTextNotCode, {R"([{"t":"a "},{"t":"b","m":["bold"]}])"}, R"([{"t":"a **b**"}])"},
      {"strike", "~~s~~", kTextNotCode, {R"([{"t":"s","m":["strike"]}])"}, R"([{"t":"~~s~~"}])"},
      {"italic", "*i*", kTextNotCode, {R"([{"t":"i","m":["italic"]}])"}, R"([{"t":"*i*"}])"},
      {"code span", "`c`", kTextNotCode, {R"([{"t":"c","m":["code"]}])"}, R"([{"t":"`c`"}])"},
      {"two stars and one stay", "**b*", {}, {}, R"([{"t":"**b*"}])"},
      {"em dash", "a--b", kTextNotCode, {R"([{"t":"a—b"}])"}, R"([{"t":"a--b"}])"},
      {"web address", "see https://x.example ", kTextNotCode,
       {R"([{"t":"see "},{"t":"https://x.example","l":"https://x.example"},{"t":" "}])"},
       R"([{"t":"see https://x.example "}])"},
  };
  return rows;
}

// Tries 22 shortcuts in 11 block types, with a fresh page of one empty block for each pair, so
// nothing carries over from one to the next.
TEST_F(TypingReactionsTest, EveryShortcutOnEveryBlockType) {
  for (const auto& row : shortcuts()) {
    for (const char* type : kAllTypes) {
      SCOPED_TRACE(std::string(row.name) + " in " + type);
      open({storedBlock("b1", "a0", type, "", 0, propsOf(type))});
      placeCaret(0, 0);
      typeText(row.typed);
      std::vector<std::string> expected;
      if (row.appliesTo.contains(type)) {
        // A result line has three forms. An empty one is an empty block of the original type, one
        // starting with "[" is new text in a block of the original type, and anything else is a
        // whole block. "--- " in a toggle thus expects "divider [] {}" and then an empty toggle
        // with its props.
        for (const auto& line : row.result) {
          if (line.empty()) {
            expected.push_back(std::string(type) + " [] " + propsOf(type));
          } else if (line.front() == '[') {
            expected.push_back(std::string(type) + " " + line + " " + propsOf(type));
          } else {
            expected.push_back(line);
          }
        }
      } else {
        // Where the shortcut does not apply, the characters stay and so do type and props: "# " in
        // a bulleted block expects bulleted with the text "# ".
        expected.push_back(std::string(type) + " " + row.kept + " " + propsOf(type));
      }
      EXPECT_EQ(blocks(), expected);
    }
  }
}

// The conversion is an undo step apart from the typing. One undo after "# " brings back a
// paragraph with the text "# ", not an empty block, so a user can keep the characters when no
// conversion was wanted.
TEST_F(TypingReactionsTest, ShortcutsAreOneUndoStepAfterTheTyping) {
  struct Row {
    QString typed;
    std::string undone;
  };
  for (const auto& row : std::vector<Row>{{"# ", R"([{"t":"# "}])"},
                                          {"[] ", R"([{"t":"[] "}])"},
                                          {"```", R"([{"t":"```"}])"},
                                          {"**b**", R"([{"t":"**b**"}])"},
                                          {"a--", R"([{"t":"a--"}])"}}) {
    SCOPED_TRACE(row.typed.toStdString());
    open({storedBlock("b1", "a0", "paragraph", "")});
    placeCaret(0, 0);
    typeText(row.typed);
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(blocks(), std::vector<std::string>{"paragraph " + row.undone + " {}"});
  }
}

// The prefix goes while the text behind it and the depths 1 and 2 stay.
TEST_F(TypingReactionsTest, ConversionsKeepTheTextAfterThePrefixAndTheCaret) {
  open({storedBlock("b1", "a0", "paragraph", "words", 1), storedBlock("b2", "a1", "paragraph", "x", 2)});
  placeCaret(1, 0);
  typeText("- ");
  placeCaret(0, 0);
  typeText("[ ] ");
  EXPECT_EQ(drafts(), (std::vector<std::string>{R"(b1 todo 1 [{"t":"words"}] {"checked":false})",
                                                R"(b2 bulleted 2 [{"t":"x"}] {})"}));
  // The "!" lands before "words", which shows that the caret stayed at the start of the text once
  // the prefix was removed.
  typeText("!");
  EXPECT_EQ(blocks().front(), R"(todo [{"t":"!words"}] {"checked":false})");
}

// A number above 1 converts when it is one more than the number shown by the item before it, and
// the new item takes that item's depth: "2. " after an item at depth 1 gives depth 1. "3. " after
// a lone 1 and "5. " after a paragraph stay text. "1. " starts a new list at the block's own
// depth, 0 here.
TEST_F(TypingReactionsTest, NumberedItemsContinueOnlyTheirNumber) {
  struct Row {
    const char* name;
    std::vector<Block> before;
    QString typed;
    std::string last;
  };
  const std::vector<Row> rows = {
      {"2 after an item shown as 1", {storedBlock("n1", "a0", "numbered", "one", 1)}, "2. ", "numbered 1 []"},
      {"3 after items 1 and 2",
       {storedBlock("n1", "a0", "numbered", "one"), storedBlock("n2", "a1", "numbered", "two")},
       "3. ", "numbered 0 []"},
      {"3 after an item shown as 1", {storedBlock("n1", "a0", "numbered", "one")}, "3. ", R"(paragraph 0 [{"t":"3. "}])"},
      {"5 after a paragraph", {storedBlock("p1", "a0", "paragraph", "text")}, "5. ", R"(paragraph 0 [{"t":"5. "}])"},
      {"1 after a deep item starts over", {storedBlock("n1", "a0", "numbered", "one", 1)}, "1. ", "numbered 0 []"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Block> page = row.before;
    // The order key "b0" sorts after "a0" and "a1", which makes this empty block the last one on
    // the page.
    page.push_back(storedBlock("last", "b0", "paragraph", "", 0));
    // The rows reuse uids such as "n1" and "last", so those of the previous row are cleared before
    // loading.
    storedUids.clear();
    open(page);
    placeCaret(int(page.size()) - 1, 0);
    typeText(row.typed);
    const auto d = controller->sync().draftsFor().back();
    EXPECT_EQ(d.type + " " + std::to_string(d.depth) + " " + d.text.toJsonText(), row.last);
  }
}

TEST_F(TypingReactionsTest, BoldEndsAtTheCaretAndTypingGoesOnPlain) {
  open({storedBlock("b1", "a0", "paragraph", "")});
  placeCaret(0, 0);
  typeText("**word**");
  // Of the eight typed characters the four stars are gone, so the caret is at 4, right behind
  // "word".
  EXPECT_EQ(edit->textCursor().position(), 4);
  // Typed at the end of the bold run, yet it has to form a run of its own without the mark.
  typeText("x");
  EXPECT_EQ(blocks(), std::vector<std::string>{R"(paragraph [{"t":"word","m":["bold"]},{"t":"x"}] {})"});
}

TEST_F(TypingReactionsTest, SpansNeverCrossAMention) {
  Block block = storedBlock("b1", "a0", "paragraph", "");
  // With the star typed below, two stars stand on either side of the mention. They would make a
  // bold span in plain text, but the mention between them keeps them as characters.
  block.text = BlockText({TextRun("**a"), MentionRun{"0123456789abcdef0123456789abcdef"}, TextRun("b*")});
  open({block});
  placeCaret(0, 5);
  typeText("*");
  EXPECT_EQ(blocks(), std::vector<std::string>{
                          R"(paragraph [{"t":"**a"},{"p":"0123456789abcdef0123456789abcdef"},{"t":"b**"}] {})"});
}

// The prefixes and the bold stars stay as typed, while the address still becomes a link at the
// space after it and the last slash opens a query.
TEST_F(TypingReactionsTest, WithShortcutsOffOnlyLinksAndQueriesReact) {
  open({storedBlock("b1", "a0", "paragraph", "")}, false);
  placeCaret(0, 0);
  typeText("# - **b** https://x.example /");
  EXPECT_EQ(blocks(), std::vector<std::string>{
                          R"(paragraph [{"t":"# - **b** "},{"t":"https://x.example","l":"https://x.example"},{"t":" /"}] {})"});
  ASSERT_TRUE(controller->activeQuery());
  EXPECT_EQ(controller->activeQuery()->kind, InlineQuery::Kind::slash);
}

// Text under composition is not in the document, so the composed space makes no heading and the
// composed slash opens no query. The committed space completes "# " and converts the block; the
// committed slash opens the query. The stars composed at the end leave the text at "/".
TEST_F(TypingReactionsTest, InputMethodPreeditFiresNothingUntilCommitted) {
  open({storedBlock("b1", "a0", "paragraph", "")});
  placeCaret(0, 0);
  commit("", "#");
  commit(" ", "");  // composing a space
  EXPECT_EQ(blocks(), std::vector<std::string>{R"(paragraph [{"t":"#"}] {})"});
  commit("/", "");
  EXPECT_FALSE(controller->activeQuery());
  commit("", " ");
  EXPECT_EQ(blocks(), std::vector<std::string>{R"(heading1 [] {})"});
  commit("", "/");
  ASSERT_TRUE(controller->activeQuery());
  commit("*", "");
  commit("**", "");
  EXPECT_EQ(blocks(), std::vector<std::string>{R"(heading1 [{"t":"/"}] {})"});
}

// The start is the offset of the trigger itself, and the text is what follows the trigger. Both
// are ignored when no kind is given, as there is no query to compare.
struct QueryRow {
  const char* name;
  QString typed;
  std::optional<InlineQuery::Kind> kind;
  int start = 0;
  std::string text;
};

// The limits count the characters after the trigger: 30 for a slash and 60 for a page link, with
// one more ending the query. A space ends a slash query but not a page link, so in "[[a /b" the
// link that began earlier keeps "a /b" as its text.
TEST_F(TypingReactionsTest, QueriesBeforeTheCaret) {
  const QString sixty(60, u'p');
  const QString thirty(30, u's');
  const std::vector<QueryRow> rows = {
      {"slash at the start", "/", InlineQuery::Kind::slash, 0, ""},
      {"slash after a space", "a /he", InlineQuery::Kind::slash, 2, "he"},
      {"slash after a letter", "a/", std::nullopt},
      {"slash word ended by a space", "/a b", std::nullopt},
      {"slash query of 30", "/" + thirty, InlineQuery::Kind::slash, 0, thirty.toStdString()},
      {"slash query of 31", "/" + thirty + "s", std::nullopt},
      {"page link", "x [[Pa", InlineQuery::Kind::mention, 2, "Pa"},
      {"page link right after the brackets", "[[", InlineQuery::Kind::mention, 0, ""},
      {"page link of 60", "[[" + sixty, InlineQuery::Kind::mention, 0, sixty.toStdString()},
      {"page link of 61", "[[" + sixty + "p", std::nullopt},
      {"closing bracket ends it", "[[a]", std::nullopt},
      {"page link before slash", "[[a /b", InlineQuery::Kind::mention, 0, "a /b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Shortcuts are off, so no conversion can change the text and shift the offsets being
    // compared.
    open({storedBlock("b1", "a0", "paragraph", "")}, false);
    placeCaret(0, 0);
    typeText(row.typed);
    const auto& query = controller->activeQuery();
    ASSERT_EQ(query.has_value(), row.kind.has_value());
    if (!query) continue;
    EXPECT_EQ(query->kind, *row.kind);
    EXPECT_EQ(query->start, row.start);
    // The caret is at the end of what was typed, so the query ends there: "a /he" starts at 2,
    // ends at 5 and asks for "he".
    EXPECT_EQ(query->end, row.typed.size());
    EXPECT_EQ(query->query, row.text);
  }
}

TEST_F(TypingReactionsTest, NoQueryInCodeOrWithASelection) {
  open({storedBlock("c1", "a0", "code", "", 0, propsOf("code")), storedBlock("p1", "a1", "paragraph", "/x")});
  placeCaret(0, 0);
  typeText("/");
  EXPECT_FALSE(controller->activeQuery());
  // Selects the whole of "/x". The caret placed at the same end afterwards opens the query, so it
  // is the selection that held it back; moving the caret is enough, without typing.
  select(1, 0, 1, 2);
  EXPECT_FALSE(controller->activeQuery());
  placeCaret(1, 2);
  EXPECT_TRUE(controller->activeQuery());
}

// Dismissal belongs to one trigger. Typing on to "/he" keeps it closed, while a slash in b2 opens
// its own query.
TEST_F(TypingReactionsTest, DismissedTriggerStaysClosedUntilItIsGone) {
  open({storedBlock("b1", "a0", "paragraph", ""), storedBlock("b2", "a1", "paragraph", "")});
  placeCaret(0, 0);
  typeText("/");
  ASSERT_TRUE(controller->activeQuery());
  controller->handleIntent(ClosePopupIntent{});
  EXPECT_FALSE(controller->activeQuery());
  typeText("he");
  EXPECT_FALSE(controller->activeQuery()) << "typing on after a dismissed slash";
  placeCaret(1, 0);
  typeText("/");
  EXPECT_TRUE(controller->activeQuery()) << "a trigger in another block";
  // Goes back behind "/he"; the three backspaces remove "e", "h" and then the dismissed slash
  // itself.
  placeCaret(0, 3);
  QTest::keyClick(edit.get(), Qt::Key_Backspace);
  QTest::keyClick(edit.get(), Qt::Key_Backspace);
  QTest::keyClick(edit.get(), Qt::Key_Backspace);
  EXPECT_FALSE(controller->activeQuery());
  // The new slash sits at offset 0 like the dismissed one, so it opens because the dismissal was
  // forgotten, not because the position differs.
  typeText("/");
  ASSERT_TRUE(controller->activeQuery()) << "the marker went when the query did";
  EXPECT_EQ(controller->activeQuery()->start, 0);
}

}  // namespace
}  // namespace vellumo
