// Copy, cut and paste through the system clipboard (a real QClipboard):
// block types survive inside the app, other programs get plain text.
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "../editor_fixture.h"
#include "editor/document/attributed_text.h"
#include "editor/input/block_clipboard.h"
#include "editor/input/system_clipboard.h"

namespace vellumo {
namespace {

using testing::storedBlock;

// The tests copy from one page and paste into another by sending intents to the controller, then
// compare the system clipboard's text, the blocks of the page and the batches of changes to be
// stored. The BlockClipboard belongs to the fixture and not to a page, so copied blocks are still
// there after open() has loaded the next page. Between the two steps a test can overwrite the
// system text, as another program would.
const std::string kPage = "0123456789abcdef0123456789abcdef";
// A page that is known but has an empty title, so a mention of it adds nothing to the plain text.
const std::string kTrashed = "fedcba9876543210fedcba9876543210";

// Gives a stored block mentions and formatted runs in place of its plain text.
Block withText(Block block, BlockText text) {
  block.text = std::move(text);
  return block;
}

// Each open() connects the same clipboard to the host and loads a new page.
class BlockClipboardTest : public testing::EditorTest {
 protected:
  void open(std::vector<Block> blocks) {
    // Three answers are possible: a title, an empty title for the trashed page, and no value for a
    // page that is not known.
    SystemClipboard::connect(host, clipboard, [](const std::string& uid) -> std::optional<std::string> {
      if (uid == kPage) return "Plans";
      if (uid == kTrashed) return "";
      return std::nullopt;
    }, [this] { ++refusals; });
    storedUids.clear();
    load(std::move(blocks));
  }
  static QString systemText() { return QGuiApplication::clipboard()->text(); }

  BlockClipboard clipboard;
  // Goes up when a paste is turned down, which is how a test sees that the user was told.
  int refusals = 0;
};

// One page with what a copy could lose: a checked to-do, nested bullets, mentions, a bold and
// highlighted run, and a divider without text.
std::vector<Block> sourcePage() {
  return {storedBlock("h1", "a0", "heading1", "Title"),
          storedBlock("t1", "a1", "todo", "done", 0, R"({"checked":true})"),
          storedBlock("l1", "a2", "bulleted", "deep", 1),
          withText(storedBlock("l2", "a3", "bulleted", "", 2),
                   BlockText({TextRun("see "), MentionRun{kPage}, TextRun(" and "), MentionRun{kTrashed},
                              TextRun("!", {TextMark::bold}, std::string("yellow"))})),
          storedBlock("d1", "a4", "divider", ""),
          storedBlock("p1", "a5", "paragraph", "tail")};
}

TEST_F(BlockClipboardTest, CopyGivesPlainTextAndPasteInsideTheAppKeepsTheBlocks) {
  open(sourcePage());
  select(1, 2, 5, 2);  // from inside "done" to inside "tail"
  controller->handleIntent(CopyIntent{});
  // "done" from offset 2 gives "ne" and "tail" up to offset 2 gives "ta". The known page is
  // written by its title, the trashed one as nothing, and the divider leaves an empty line.
  EXPECT_EQ(systemText(), QStringLiteral("ne\ndeep\nsee Plans and !\n\nta"));
  EXPECT_EQ(takeBatches(), std::vector<std::string>{}) << "a copy changes nothing";

  open({storedBlock("x1", "a0", "paragraph", "")});
  placeCaret(0, 0);
  controller->handleIntent(PasteIntent{});
  // The first copied block goes into the empty x1, which takes over its type and its checked
  // state. The others become new blocks with their depths, mentions and marks kept.
  EXPECT_EQ(drafts(), (std::vector<std::string>{
                          R"(x1 todo 0 [{"t":"ne"}] {"checked":true})",
                          R"(new bulleted 1 [{"t":"deep"}] {})",
                          R"(new bulleted 2 [{"t":"see "},{"p":")" + kPage + R"("},{"t":" and "},{"p":")" + kTrashed +
                              R"("},{"t":"!","m":["bold","hl:yellow"]}] {})",
                          "new divider 0 [] {}",
                          R"(new paragraph 0 [{"t":"ta"}] {})"}));
}

TEST_F(BlockClipboardTest, PasteReadsTheClipboardText) {
  struct Row {
    const char* name;
    QString clipboardText;
    std::vector<std::string> after;
  };
  // Every row copies the two bullets and then replaces the system text. If the text still matches
  // apart from its line ends, the copied blocks are pasted; otherwise the text itself counts.
  // Several lines are read as markup ("# see Plans" becomes a heading), while the single line
  // keeps its asterisks.
  const std::vector<Row> rows = {
      {"the copied text with Windows line ends", QStringLiteral("deep\r\nsee Plans and !"),
       {R"(x1 bulleted 0 [{"t":"deep"}] {})",
        R"(new bulleted 1 [{"t":"see "},{"p":")" + kPage + R"("},{"t":" and "},{"p":")" + kTrashed +
            R"("},{"t":"!","m":["bold","hl:yellow"]}] {})"}},
      {"text changed in another program is imported", QStringLiteral("deep\n# see Plans"),
       {R"(x1 paragraph 0 [{"t":"deep"}] {})", R"(new heading1 0 [{"t":"see Plans"}] {})"}},
      {"plain text from elsewhere", QStringLiteral("one **two**"), {R"(x1 paragraph 0 [{"t":"one **two**"}] {})"}},
      {"blanks paste nothing", QStringLiteral(" \n "), {R"(x1 paragraph 0 [] {})"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(sourcePage());
    // The end offset is asked for and not counted by hand, because this block contains mentions.
    select(2, 0, 3, AttributedText::documentLength(controller->document().blockAt(3)));
    controller->handleIntent(CopyIntent{});
    // The fixture's clipboard still holds the copied blocks, so only this text shows whether they
    // are current.
    QGuiApplication::clipboard()->setText(row.clipboardText);
    open({storedBlock("x1", "a0", "paragraph", "")});
    placeCaret(0, 0);
    controller->handleIntent(PasteIntent{});
    EXPECT_EQ(drafts(), row.after);
  }
}

// The first pasted block takes the depth of the caret's block and the rest shift with it: copied
// depths 2 and 3 become 1 and 2.
TEST_F(BlockClipboardTest, PastedBlocksTakeTheCaretsDepthAndMergeWithTheText) {
  open({storedBlock("l1", "a0", "bulleted", "deep", 2), storedBlock("l2", "a1", "bulleted", "deeper", 3)});
  select(0, 0, 1, 6);
  controller->handleIntent(CopyIntent{});
  open({storedBlock("p0", "a0", "paragraph", "top"), storedBlock("x1", "a1", "bulleted", "ab", 1)});
  // Between "a" and "b": the first pasted block joins what is before the caret, giving "adeep",
  // and the last one takes what is after it, giving "deeperb".
  placeCaret(1, 1);
  controller->handleIntent(PasteIntent{});
  EXPECT_EQ(drafts(), (std::vector<std::string>{R"(p0 paragraph 0 [{"t":"top"}] {})",
                                                R"(x1 bulleted 1 [{"t":"adeep"}] {})",
                                                R"(new bulleted 2 [{"t":"deeperb"}] {})"}));
  // One entry means that both blocks are written in the same batch. The new block gets a sort key
  // after a1.
  EXPECT_EQ(takeBatches(), (std::vector<std::string>{
                               R"(!U x1 bulleted 1 a1 [{"t":"adeep"}]; U new bulleted 2 a2 [{"t":"deeperb"}])"}));
}

TEST_F(BlockClipboardTest, CutRemovesTheSelectionAndCollapsedSelectionCopiesNothing) {
  open({storedBlock("p1", "a0", "paragraph", "keep"), storedBlock("p2", "a1", "paragraph", "gone")});
  // A known text, so that a copy of nothing can be seen to leave the clipboard alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  placeCaret(0, 2);
  // The true flag makes the copy a cut. With a collapsed selection there is nothing to take or to
  // delete.
  controller->handleIntent(CopyIntent{true});
  EXPECT_EQ(systemText(), QStringLiteral("before"));
  EXPECT_EQ(takeBatches(), std::vector<std::string>{});

  select(0, 2, 1, 2);
  controller->handleIntent(CopyIntent{true});
  EXPECT_EQ(systemText(), QStringLiteral("ep\ngo"));
  // What is left of both blocks, "ke" and "ne", is joined in the first one; the second block is
  // deleted in the same batch.
  EXPECT_EQ(drafts(), std::vector<std::string>{R"(p1 paragraph 0 [{"t":"kene"}] {})"});
  EXPECT_EQ(takeBatches(), (std::vector<std::string>{R"(!U p1 paragraph 0 a0 [{"t":"kene"}]; D p2)"}));
  // The caret ends up where the two parts meet.
  EXPECT_EQ(edit->textCursor().position(), 2);
}

TEST_F(BlockClipboardTest, ALongTextIsImportedOffTheUiThreadAndATooLongOneIsRefused) {
  const QString line = QStringLiteral("- item with **bold** words\n");
  QString longText;
  while (longText.size() <= 2 * SystemClipboard::kImportInPlace) longText += line;
  // Every line ends with a line feed, so their number is the number of list items; the last one
  // adds no empty block.
  const auto lines = std::size_t(longText.count(u'\n'));

  open({storedBlock("x1", "a0", "paragraph", "")});
  placeCaret(0, 0);
  QGuiApplication::clipboard()->setText(longText);
  controller->handleIntent(PasteIntent{});
  EXPECT_EQ(controller->document().nodeCount(), 1) << "the import runs on a worker, not in the paste call";
  // The worker's result arrives as an event: wait for it (a loaded machine may take seconds), not for a count of turns.
  QDeadlineTimer limit(std::chrono::seconds(60));
  // Both conditions are needed: more than one block shows that the result has begun to arrive, and
  // isPasting turning false that it is complete.
  while (!limit.hasExpired() && (controller->document().nodeCount() == 1 || controller->isPasting())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  const auto page = drafts();
  // Stops the test on a wrong count, so front() and back() below are not called on an empty page.
  ASSERT_EQ(page.size(), lines);
  EXPECT_EQ(page.front(), R"(x1 bulleted 0 [{"t":"item with "},{"t":"bold","m":["bold"]},{"t":" words"}] {})");
  EXPECT_EQ(page.back(), R"(new bulleted 0 [{"t":"item with "},{"t":"bold","m":["bold"]},{"t":" words"}] {})");
  EXPECT_EQ(refusals, 0);

  open({storedBlock("x1", "a0", "paragraph", "keep")});
  placeCaret(0, 4);
  // Drops the batches collected so far, so the last check sees only what this paste writes.
  takeBatches();
  // One character over the limit, the shortest text that is refused.
  QGuiApplication::clipboard()->setText(QString(SystemClipboard::kMaxPasteLength + 1, u'a'));
  controller->handleIntent(PasteIntent{});
  // Gives a late result the chance to arrive, so that the checks below would notice it.
  QCoreApplication::processEvents();
  EXPECT_EQ(refusals, 1) << "the user is told";
  EXPECT_EQ(drafts(), std::vector<std::string>{R"(x1 paragraph 0 [{"t":"keep"}] {})"});
  EXPECT_EQ(takeBatches(), std::vector<std::string>{}) << "nothing is written";
}

}  // namespace
}  // namespace vellumo
