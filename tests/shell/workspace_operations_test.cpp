// The workspace's own operations: the logs folder handed to the file
// manager as a file address, a page's link on the clipboard, and unlinking
// a page mention through the store or through the page's open editor.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <map>
#include <stdexcept>

#include "editor/engine/open_editor_cache.h"
#include "l10n/locale.h"
#include "shell/workspace_operations.h"
#include "store/write/app_failure.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Covers both ways the operation can go: a folder that can be determined is created and passed to
// the opener, and a lookup that throws ends as a log entry. The second half would fail with an
// uncaught exception if the error left openLogsFolder.
TEST(WorkspaceOperations, TheLogsFolderIsMadeAndOpenedAsAFileAddress) {
  testing::TempFolder temp;
  struct Case {
    const char* name;
    std::string leaf;
  };
  // Characters that a text address would read as a query, a fragment or an
  // escape stay part of the path.
  for (const Case& c : {Case{"plain", "logs"}, Case{"address characters", "a #b?c%20 d"}}) {
    SCOPED_TRACE(c.name);
    // Neither the leaf nor "logs" inside it exists yet, so two levels of folders have to be made.
    // A plain single-level create would fail here.
    const std::filesystem::path folder = temp.path() / c.leaf / "logs";
    std::vector<QUrl> opened;
    WorkspaceOperations::openLogsFolder([&] { return folder; },
                                        [&](const QUrl& url) {
                                          opened.push_back(url);
                                          return false;  // ignored
                                        });
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    // The round trip through QUrl has to give back the very same path: "%20" stays three
    // characters and does not turn into a space, and "#b" is not cut off.
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), folder.string());
  }
  // Created after the loop, so the one entry expected below belongs to the lookup that throws.
  testing::LogCapture log;
  WorkspaceOperations::openLogsFolder([]() -> std::filesystem::path { throw std::runtime_error("no support folder"); },
                                      [](const QUrl&) { return true; });
  ASSERT_EQ(log.entries().size(), 1u);
  // Ten characters are exactly the length of "workspace/", so the check pins the prefix of the
  // entry and leaves the rest of its wording free.
  EXPECT_EQ(log.entries()[0].substr(0, 10), "workspace/");
}

TEST(WorkspaceOperations, CopyingALinkPutsOnlyTheLinkOnTheClipboard) {
  const std::string uid = "0123456789abcdef0123456789abcdef";
  // This is the application-wide clipboard, so the test replaces whatever text it held. It needs a
  // running QGuiApplication.
  QClipboard* clipboard = QGuiApplication::clipboard();
  auto set = [clipboard](const QString& text) { clipboard->setText(text); };
  std::vector<QString> notices;
  const QString notice = WorkspaceOperations::linkCopiedNotice(AppLocalizations::load(Locale{"en", ""}));
  // The setter and the notice are passed in as callbacks. The notice text is already translated at
  // this point, so showing it needs no localizations.
  WorkspaceOperations::copyPageLink(uid, set, [&](const QString& t) { notices.push_back(t); }, notice);
  EXPECT_EQ(clipboard->text(), "vellumo://page/" + QString::fromStdString(uid));
  EXPECT_EQ(notices, std::vector<QString>{"Link copied. Paste it on a page to create the mention."});
  // Once the workspace is gone the link is still copied, silently.
  WorkspaceOperations::copyPageLink("ffffffffffffffffffffffffffffffff", set, {}, "Link copied.");
  // The notice callback was empty in this call. It has to be tested before use, since calling an
  // empty function would throw and not just stay silent.
  EXPECT_EQ(clipboard->text(), "vellumo://page/ffffffffffffffffffffffffffffffff");
}

// Builds five runs: bold, mention, plain, mention, bold. The plain " and " gives the unlinked
// title a run to join, the bold "see " shows that it takes no style from the left, and the second
// mention must come through untouched.
Block mentioning(const std::string& uid, const std::string& mentioned) {
  Block block;
  block.uid = uid;
  block.pageUid = "src";
  block.sortKey = "a1";
  block.type = "paragraph";
  block.hlc = "hlc-" + uid;
  block.text = BlockText({TextRun("see ", {TextMark::bold}), MentionRun{mentioned}, TextRun(" and "),
                          MentionRun{"other"}, TextRun(" again", {TextMark::bold})});
  return block;
}

// Stands in for the store with maps and for the editors with a real OpenEditorCache. The two ways
// of writing stay apart: a write through the store lands in `saved`, while a save by an open
// editor counts in `editorSaves` and updates `blocks`. A test can therefore tell which way an
// unlink took.
class MentionUnlinkTest : public ::testing::Test {
 protected:
  MentionUnlink::Services services() {
    MentionUnlink::Services s;
    s.blocksByUids = [this](std::vector<std::string> uids) -> QCoro::Task<std::vector<Block>> {
      std::vector<Block> out;
      for (const auto& uid : uids) {
        // A uid without a block is left out of the result and raises no error, so a gone block
        // shows up as an empty list. Checking first also keeps operator[] from inserting an empty
        // block.
        if (blocks.count(uid)) out.push_back(blocks[uid]);
      }
      co_return out;
    };
    s.watchedPage = [this](const std::string& uid) -> std::optional<Page> {
      auto it = watched.find(uid);
      return it == watched.end() ? std::nullopt : std::optional<Page>(it->second);
    };
    s.pageByUid = [this](std::string uid) -> QCoro::Task<std::optional<Page>> {
      auto it = stored.find(uid);
      co_return it == stored.end() ? std::nullopt : std::optional<Page>(it->second);
    };
    s.saveBlock = [this](std::string pageUid, Block block) -> QCoro::Task<void> {
      // Thrown before the block is recorded, so `saved` stays as it was when a save fails.
      if (saveFailure) std::rethrow_exception(saveFailure);
      saved.emplace_back(pageUid, block);
      co_return;
    };
    s.editors = &cache;
    s.showError = [this](const QString& text) { errors.push_back(text); };
    return s;
  }
  MentionUnlink unlink() {
    return MentionUnlink(services(), MentionUnlink::Texts::of(AppLocalizations::load(Locale{"en", ""}),
                                                              VellumoCoreLocalizations::load(Locale{"en", ""})));
  }
  // The page "src" open in an editor, its block b1 mentioning the page
  // "Plans".
  std::shared_ptr<OpenEditor> openSourcePage() {
    // The block is seeded twice because the two services read different maps: `blocks` answers
    // blocksByUids, while the cache loads the editor from `editorPages`.
    blocks = {{"b1", mentioning("b1", "m")}};
    editorPages["src"] = {blocks["b1"]};
    stored["m"] = page("m", "Plans");
    return awaitTask(cache.open("src"));
  }
  static Page page(std::string uid, std::string title) {
    Page p;
    p.uid = std::move(uid);
    p.title = std::move(title);
    return p;
  }

  std::map<std::string, Block> blocks;
  std::map<std::string, Page> watched, stored;
  std::vector<std::pair<std::string, Block>> saved;
  // Null means that saving works. A test sets it to choose which exception saveBlock throws.
  std::exception_ptr saveFailure;
  std::vector<QString> errors;
  std::map<std::string, std::vector<Block>> editorPages;
  int editorSaves = 0;
  bool editorSaveFails = false;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  // Declared last because it borrows `clock` and `timers` and its callbacks use the maps above.
  // Members are destroyed in reverse order, so the cache goes before what it refers to.
  OpenEditorCache cache{{.blocksOf = [this](std::string uid) -> QCoro::Task<std::vector<Block>> {
                           co_return editorPages[uid];
                         },
                         .save = [this](BlockChanges changes) -> QCoro::Task<void> {
                           if (editorSaveFails) throw StoreWriteFailure();
                           editorSaves += int(changes.upserted.size());
                           // Saves reach `blocks` but not `editorPages`, so an editor opened again
                           // loads what the test put there and not what was saved last.
                           for (const Block& b : changes.upserted) blocks[b.uid] = b;
                           co_return;
                         }},
                        clock, timers};
};

TEST_F(MentionUnlinkTest, TheMentionBecomesTheTitleAsPlainTextWhereverTheTitleComesFrom) {
  struct Case {
    const char* name;
    std::optional<Page> watchedPage, storedPage;
    std::string shown;
  };
  // A watched page wins over the stored one, which is why "Old name" must not appear. A title that
  // is empty or only spaces gives "Untitled", but one with real words keeps its surrounding
  // spaces: "  Plans  " becomes "  Plans   and " in the block.
  const std::vector<Case> cases = {
      {"watched", page("m", "Plans"), page("m", "Old name"), "Plans"},
      {"loaded", std::nullopt, page("m", "  Plans  "), "  Plans  "},
      {"empty title", page("m", ""), std::nullopt, "Untitled"},
      {"spaces", std::nullopt, page("m", "   "), "Untitled"},
      {"gone", std::nullopt, std::nullopt, "Deleted page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    blocks = {{"b1", mentioning("b1", "m")}};
    watched.clear();
    stored.clear();
    saved.clear();
    if (c.watchedPage) watched["m"] = *c.watchedPage;
    if (c.storedPage) stored["m"] = *c.storedPage;
    const int revision = cache.revision();
    // The temporary MentionUnlink lives until the end of this full expression. The service
    // coroutines read their captures from closures it holds, so it has to outlast the awaited
    // task.
    awaitTask(unlink().call("src", "b1", "m"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].first, "src");
    const BlockText expected({TextRun("see ", {TextMark::bold}), TextRun(" and " + c.shown.substr(0, 0)),
                              MentionRun{"other"}, TextRun(" again", {TextMark::bold})});
    const std::vector<InlineRun> runs = saved[0].second.text.runs();
    // Five runs become four, because the title and the plain " and " merge into one: "Plans" gives
    // "Plans and ".
    ASSERT_EQ(runs.size(), 4u);
    // The title joins the plain text after it, never the bold run before it.
    EXPECT_EQ(std::get<TextRun>(runs[1]), TextRun(c.shown + " and "));
    EXPECT_EQ(runs[0], expected.runs()[0]);
    EXPECT_EQ(runs[2], expected.runs()[2]);
    EXPECT_EQ(runs[3], expected.runs()[3]);
    // With no editor open, a write through the store still has to move the cache's revision, by
    // exactly one for each unlink.
    EXPECT_EQ(cache.revision(), revision + 1);
    EXPECT_TRUE(errors.empty());
  }
}

// Three outcomes are told apart: a missing block ends quietly with no save and no new revision, a
// StoreWriteFailure becomes one notice, and another exception reaches the caller.
TEST_F(MentionUnlinkTest, AGoneBlockChangesNothingAndOnlyStoreFailuresBecomeANotice) {
  awaitTask(unlink().call("src", "missing", "m"));
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(cache.revision(), 0);

  blocks = {{"b1", mentioning("b1", "m")}};
  saveFailure = std::make_exception_ptr(StoreWriteFailure());
  awaitTask(unlink().call("src", "b1", "m"));
  EXPECT_EQ(errors, std::vector<QString>{"That didn't work. Please try again in a moment."});

  saveFailure = std::make_exception_ptr(std::logic_error("bug"));
  EXPECT_THROW(awaitTask(unlink().call("src", "b1", "m")), std::logic_error);
  // Still the one notice from the store failure; the logic_error added none.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(MentionUnlinkTest, AnOpenEditorOfTheSourcePageTakesTheChangeAndSavesItAtOnce) {
  std::shared_ptr<OpenEditor> editor = openSourcePage();
  ASSERT_TRUE(editor->isLoaded());
  awaitTask(unlink().call("src", "b1", "m"));
  EXPECT_TRUE(saved.empty());  // not written behind the editor's back
  EXPECT_EQ(editorSaves, 1);   // flushed, without waiting for the save delay
  const std::vector<InlineRun> runs = blocks["b1"].text.runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(std::get<TextRun>(runs[1]).text(), "Plans and ");
  EXPECT_TRUE(errors.empty());

  // A failing save of the editor is told, and the editor keeps the change.
  blocks["b1"] = mentioning("b1", "m");
  // Puts the mention back for the second round, since the first unlink saved a block without it.
  // The editor is then closed and opened again so that it loads this content.
  editorPages["src"] = {blocks["b1"]};
  awaitTask(cache.closeAll());
  editor = awaitTask(cache.open("src"));
  editorSaveFails = true;
  awaitTask(unlink().call("src", "b1", "m"));
  EXPECT_EQ(errors, std::vector<QString>{"That didn't work. Please try again in a moment."});
  EXPECT_TRUE(saved.empty());
  // Saving works again before the cache is closed, so a save of the kept change during closing
  // does not throw.
  editorSaveFails = false;
  awaitTask(cache.closeAll());
}

TEST_F(MentionUnlinkTest, WordsTypedInTheOpenEditorAndNotYetSavedSurviveTheUnlink) {
  std::shared_ptr<OpenEditor> editor = openSourcePage();
  ASSERT_TRUE(editor->isLoaded());
  // The caret goes to the end of the block first, so the typed words come after the bold " again"
  // and away from the mention being replaced.
  editor->controller->handleIntent(FocusBlockEndIntent{"b1"});
  editor->controller->handleIntent(InsertTextIntent{" typed"});
  // Proves that the typed words exist only in the editor at this point. If they were saved
  // already, the test would say nothing about unsaved text.
  ASSERT_EQ(editorSaves, 0);  // still waiting for the pause in typing

  awaitTask(unlink().call("src", "b1", "m"));
  EXPECT_TRUE(saved.empty());
  // One saved block holds both changes. The typed text is expected as a plain run of its own, as
  // it does not take the bold of the run before it.
  EXPECT_EQ(blocks["b1"].text,
            BlockText({TextRun("see ", {TextMark::bold}), TextRun("Plans and "), MentionRun{"other"},
                       TextRun(" again", {TextMark::bold}), TextRun(" typed")}));
  awaitTask(cache.closeAll());
}

}  // namespace
}  // namespace vellumo
