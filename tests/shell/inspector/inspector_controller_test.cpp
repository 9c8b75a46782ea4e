// The inspector's state holder over a real database: what a load gathers,
// the counting rules, unsaved edits of an open page, loads that overlap,
// a deleted page, failing reads and edits made outside the editors.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "editor/engine/page_parts.h"
#include "model/blocks/inline_content.h"
#include "shell/inspector/mention_subtitle.h"
#include "support/manual_gate.h"
#include "inspector_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

std::vector<std::string> titlesOf(const std::vector<Page>& pages) {
  std::vector<std::string> titles;
  for (const Page& page : pages) titles.push_back(page.title);
  return titles;
}

class InspectorControllerTest : public testing::InspectorTest {};

TEST_F(InspectorControllerTest, ALoadGathersTheDetailsOfThePage) {
  const Page top = makePage("Projects");
  // A title of spaces must come back unchanged among the ancestors; giving such a page a readable
  // name is not the work of the load.
  const Page middle = makePage("  ", top.uid);
  const Page collection = makeCollection("Reading list", middle.uid);
  const Page page = makeEntry(collection, "Dune");
  const Page reader = makePage("Reader");
  const Page critic = makePage("Critic");
  // The empty block adds no words or characters but still counts as a block.
  addBlocks(page.uid, {InlineContent::fromText("Spice must flow"), InlineContent::fromText("")});
  // Reader mentions the page twice and critic once. That makes three backlinks but two mentioning
  // pages, so the two numbers cannot be mixed up unnoticed.
  addMention(reader.uid, page.uid, "read ", " twice");
  addMention(reader.uid, page.uid);
  addMention(critic.uid, page.uid);
  addAttachment(page.uid, 1000);
  addAttachment(page.uid, 24);

  const auto controller = controllerFor(page.uid);
  // Creating the controller reads nothing; the state keeps its default until start.
  EXPECT_EQ(controller->state(), InspectorState{});
  controller->start();
  waitForStatus(*controller, InspectorStatus::ready);
  const InspectorState& state = controller->state();
  // The three optionals are read through below, so the test has to stop here if one is empty.
  ASSERT_TRUE(state.page && state.stats && state.collection);
  EXPECT_EQ(state.page->uid, page.uid);
  // Root first; the collection counts as an ancestor like any other page.
  EXPECT_EQ(titlesOf(state.ancestors), (std::vector<std::string>{"Projects", "  ", "Reading list"}));
  EXPECT_EQ(state.collection->uid, collection.uid);
  // The words are Spice, must and flow; without spaces their lengths are 5 + 4 + 4 = 13
  // characters.
  EXPECT_EQ(state.stats->words, 3);
  EXPECT_EQ(state.stats->characters, 13);
  EXPECT_EQ(state.stats->blocks, 2);
  EXPECT_EQ(state.stats->mentionedIn, 2);
  EXPECT_EQ(state.stats->createdAt, page.createdAt);
  EXPECT_EQ(state.backlinks.size(), 3u);
  EXPECT_EQ(state.mentioningPages(), 2);
  EXPECT_EQ(state.attachmentBytes, 1024);
  EXPECT_FALSE(state.isCollection());
}

TEST(InspectorCounting, WordsAreRunsOfLettersAndDigitsAndCharactersSkipSpacesAndLineFeeds) {
  struct Case {
    const char* name;
    BlockText text;
    std::int64_t words, characters;
  };
  // Punctuation splits words but counts as a character: "Hello, world" has 12 characters, less one
  // space, which gives 11. Tabs count and line feeds do not, so "a\tb" has 3 and "a\n\nb " has 2.
  // A mention separates the words around it and adds nothing: see and here make 2 words and 3 + 4
  // = 7 characters.
  const std::vector<Case> cases = {
      {"comma and space", InlineContent::fromText("Hello, world"), 2, 11},
      {"apostrophe splits", InlineContent::fromText("don't"), 2, 5},
      {"hyphen splits", InlineContent::fromText("well-known"), 2, 10},
      {"a number is a word", InlineContent::fromText("in 2026"), 2, 6},
      {"a tab counts", InlineContent::fromText("a\tb"), 2, 3},
      {"line feeds do not", InlineContent::fromText("a\n\nb "), 2, 2},
      {"a mention is one space", BlockText({TextRun("see"), MentionRun{"m"}, TextRun("here")}), 2, 7},
      {"a lone mention", BlockText({MentionRun{"m"}}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counting takes the blocks alone, so these cases need neither a database nor a controller.
    const TextCounts counts = ComputePageStats::countText({Block{.text = c.text}});
    EXPECT_EQ(counts.words, c.words);
    EXPECT_EQ(counts.characters, c.characters);
  }
}

TEST(InspectorMentionSubtitle, WhiteSpaceCollapsesAndLongTextsAreCutAt140CodeUnits) {
  const std::string exact(140, 'x');
  const std::string over(141, 'y');
  // "😀" is two UTF-16 code units: 70 of them fill the 140 exactly.
  std::string emoji;
  // Each round adds the four UTF-8 bytes of one emoji. 71 of them make 142 code units, so the cut
  // keeps 70 emoji and the ellipsis follows. Counted as code points, 71 would have fitted and
  // nothing would be cut.
  for (int i = 0; i < 71; ++i) emoji += "\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    std::string plain;
    QString shown;
  };
  // White space is collapsed before the length is measured, and the ellipsis comes on top of the
  // 140. In the fifth case 70 + 1 + 70 = 141 units remain after collapsing, so the last b gives
  // way: 70 + 1 + 69 = 140, then the ellipsis.
  const std::vector<Case> cases = {
      {"collapsed and trimmed", "  one\t two \n three ", "one two three"},
      {"only white space", " \n\t ", ""},
      {"exactly 140", exact, QString::fromStdString(exact)},
      {"141 after collapsing", "  " + over + "  ", QString(140, 'y') + QChar(0x2026)},
      {"141 with a collapsed run", std::string(70, 'a') + "   " + std::string(70, 'b'),
       QString(70, 'a') + ' ' + QString(69, 'b') + QChar(0x2026)},
      {"code units, not code points", emoji, QString::fromStdString(emoji).left(140) + QChar(0x2026)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mentionSubtitle(c.plain), c.shown);
  }
}

TEST_F(InspectorControllerTest, AnOpenPageIsCountedWithItsUnsavedEdits) {
  const Page page = makePage("Draft");
  const std::vector<Block> stored = addBlocks(page.uid, {InlineContent::fromText("one")});
  // The editor must be open before the reload, because the inspector takes the blocks of an open
  // page from its editor and not from the store.
  const std::shared_ptr<OpenEditor> editor = awaitTask(editors->open(page.uid));
  ASSERT_TRUE(editor->isLoaded());
  Block edited = stored.front();
  edited.text = InlineContent::fromText("one two three four");
  // Changes the block in the editor only. The store still holds one word, so a count of 4 can come
  // from nowhere but the open editor.
  editor->controller->applyDrafts({edited});

  const auto controller = controllerFor(page.uid);
  awaitTask(controller->reload());
  ASSERT_TRUE(controller->state().stats);
  EXPECT_EQ(controller->state().stats->words, 4);
  // The edit is still waiting for its save.
  EXPECT_EQ(awaitTask(details->blocksOf(page.uid)).front().text, InlineContent::fromText("one"));
}

TEST_F(InspectorControllerTest, ALongOpenPageIsCountedWholeWithoutCompletingItsDocument) {
  // A page long enough to open with its first part, the rest to come on
  // later turns: counting it must neither wait for the rest nor build it.
  const Page page = makePage("Long");
  // Twice the limit for opening whole, so the page is sure to open in part.
  const std::size_t total = 2 * PageParts::kWholeUpTo;
  addBlocks(page.uid, std::vector<BlockText>(total, InlineContent::fromText("word")));
  const std::shared_ptr<OpenEditor> editor = awaitTask(editors->open(page.uid));
  ASSERT_TRUE(editor->isLoaded());
  EditorController& open = *editor->controller;
  // Without this the test would prove nothing: a complete document would give the right count by
  // the ordinary way.
  ASSERT_FALSE(open.isComplete());
  // Typed into the first block, and the second one removed: both wait for
  // their save.
  QTextDocument& document = open.document().document();
  QTextCursor cursor(document.firstBlock());
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.insertText(QStringLiteral(" two more"));
  // Typing into the first block added no block, so number 1 is still the second one.
  QTextCursor second(document.findBlockByNumber(1));
  // Selects the text of the block, and the next step takes in the separator behind it. Removing
  // the text alone would leave an empty block, which still counts.
  second.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  second.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  second.removeSelectedText();
  // Both edits must still be unsaved, or the count could be right from the store alone.
  ASSERT_FALSE(editor->saveQueue->unsaved().empty());

  const auto controller = controllerFor(page.uid);
  awaitTask(controller->reload());
  ASSERT_TRUE(controller->state().stats);
  // The removed block takes one block and one word away, and the typing adds two words. With 10
  // blocks that would be 9 blocks and 9 + 2 = 11 words. The total includes the part that the
  // document has not built yet.
  EXPECT_EQ(controller->state().stats->blocks, std::int64_t(total - 1));
  EXPECT_EQ(controller->state().stats->words, std::int64_t(total - 1 + 2));
  // Counting must not have completed the document as a side effect.
  EXPECT_FALSE(open.isComplete());
}

TEST_F(InspectorControllerTest, OnlyTheLoadStartedLastPublishes) {
  Page page = makePage("First title");
  InspectorSources held = sources();
  testing::ManualGate<std::vector<Block>> gate;
  // Counts down on each read: the first finds 1 and waits, the next finds 0 and goes on to the
  // database.
  int heldBack = 1;  // the first read of blocks waits for the gate
  // A copy taken before the member is replaced; calling held.blocksOf from inside the new function
  // would call itself.
  const auto realBlocks = held.blocksOf;
  // The uid is taken by value because the coroutine may be suspended at the gate long after the
  // caller's string is gone.
  held.blocksOf = [&, realBlocks](std::string uid) -> QCoro::Task<std::vector<Block>> {
    if (heldBack-- > 0) {
      auto waiting = gate.wait();
      co_return co_await std::move(waiting);
    }
    auto reading = realBlocks(std::move(uid));
    co_return co_await std::move(reading);
  };
  InspectorController controller(page.uid, std::move(held), nullptr);
  std::vector<InspectorState> published;
  const Subscription listening = controller.subscribe([&](const InspectorState& s) { published.push_back(s); });

  Page renamed = page;
  renamed.title = "Second title";
  // A QCoro task runs as soon as it is called, up to its first wait, so this load takes the gate
  // before the next one starts.
  auto first = controller.load(page);  // waits for the gate
  awaitTask(controller.load(renamed));
  // The older load finishes last, with the old title. Publishing it now would overwrite the newer
  // state, so it has to be dropped.
  gate.open({});
  awaitTask(std::move(first));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].page->title, "Second title");

  // Two loads in the order they were started: the first is dropped as well.
  published.clear();
  page.title = "Third title";
  auto third = controller.load(page);
  renamed.title = "Fourth title";
  // Started before the third is awaited, which already makes the third outdated even though
  // nothing holds it back. Only one state may be published.
  auto fourth = controller.load(renamed);
  awaitTask(std::move(third));
  awaitTask(std::move(fourth));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].page->title, "Fourth title");

  // A closed controller publishes nothing more.
  controller.close();
  // The load still has to end normally after close, without publishing: the count stays at 1.
  awaitTask(controller.load(page));
  EXPECT_EQ(published.size(), 1u);
}

TEST_F(InspectorControllerTest, ADeletedPageShowsAsNotFoundAndComesBackReady) {
  const Page page = makePage("Short-lived");
  const Page other = makePage("Other");
  addMention(other.uid, page.uid);
  const auto controller = controllerFor(page.uid);
  controller->start();
  waitForStatus(*controller, InspectorStatus::ready);
  // The page must have had backlinks, or the empty state expected after the deletion would not
  // show that they were cleared.
  ASSERT_FALSE(controller->state().backlinks.empty());

  const std::string uid = page.uid;
  run([uid](SqlSession& s) {
    // Keeps the whole row in a table of its own before deleting it, so that the insert below
    // brings back the same page with the same uid.
    s.execute("CREATE TABLE kept AS SELECT * FROM pages WHERE uid = ?", {uid});
    s.execute("DELETE FROM pages WHERE uid = ?", {uid});
  });
  waitForStatus(*controller, InspectorStatus::notFound);
  // Compares the whole state: apart from the status everything must be back at its default, with
  // no page, counts or backlinks left over.
  EXPECT_EQ(controller->state(), InspectorState{.status = InspectorStatus::notFound});

  sql("INSERT INTO pages SELECT * FROM kept");
  // No new start or load is asked for here; the controller still watches the uid of a page that is
  // gone and recovers by itself.
  waitForStatus(*controller, InspectorStatus::ready);
  EXPECT_EQ(controller->state().page->title, "Short-lived");
}

TEST_F(InspectorControllerTest, AFailingReadIsLoggedAndTheStateStays) {
  const Page page = makePage("Steady");
  // One source fails per round and the others stay real, so each step of the load is shown to be
  // covered by the error handling.
  for (const char* step : {"blocks", "stats", "ancestors", "backlinks", "attachments"}) {
    SCOPED_TRACE(step);
    InspectorSources failing = sources();
    const auto fail = [] { return std::make_exception_ptr(std::runtime_error("disk went away")); };
    const std::string which = step;
    // None of these replacements contains a co_return, so they are plain functions that throw at
    // the call itself, before there is a task to await. The load has to catch that as well.
    if (which == "blocks") failing.blocksOf = [&](std::string) -> QCoro::Task<std::vector<Block>> { std::rethrow_exception(fail()); };
    if (which == "stats") {
      failing.computeStats = [&](Page, std::vector<Block>) -> QCoro::Task<PageStatistics> { std::rethrow_exception(fail()); };
    }
    if (which == "ancestors") failing.ancestorsOf = [&](Page) -> QCoro::Task<std::vector<Page>> { std::rethrow_exception(fail()); };
    if (which == "backlinks") {
      failing.loadBacklinks = [&](std::string) -> QCoro::Task<std::vector<Backlink>> { std::rethrow_exception(fail()); };
    }
    if (which == "attachments") {
      failing.attachmentsOf = [&](std::string) -> QCoro::Task<std::vector<Attachment>> { std::rethrow_exception(fail()); };
    }
    InspectorController controller(page.uid, std::move(failing), nullptr);
    // The log is shared by the rounds and must be emptied, or the count of 1 below would include
    // earlier failures.
    log->clear();
    // Awaiting would rethrow whatever left the load, so reaching the next line shows that the
    // failure stayed inside.
    awaitTask(controller.load(page));
    EXPECT_EQ(controller.state(), InspectorState{});  // still loading
    EXPECT_EQ(log->codes("inspector").size(), 1u);
  }
}

TEST_F(InspectorControllerTest, EditsOutsideTheEditorsReloadTheDetails) {
  const Page page = makePage("Target");
  const Page source = makePage("Source");
  const auto controller = controllerFor(page.uid);
  controller->start();
  waitForStatus(*controller, InspectorStatus::ready);
  EXPECT_TRUE(controller->state().backlinks.empty());

  // A block written straight to the store leaves the inspected page's row
  // as it was: nothing reloads until the editors tell of the edit.
  addMention(source.uid, page.uid);
  editors->noteExternalEdit();
  // The reload runs later, after the note has returned, so the test waits for the backlink instead
  // of checking at once.
  waitUntil([&] { return controller->state().backlinks.size() == 1; });
  // Published in the same state as the backlink, so the counts can be read without another wait.
  EXPECT_EQ(controller->state().stats->mentionedIn, 1);
}

}  // namespace
}  // namespace vellumo
