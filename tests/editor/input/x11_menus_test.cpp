// The "[[" and "/" menus of the page editor under a real X server: xdotool
// types into the window, the picked page becomes a mention whose link row
// the sqlite3 program reads from the database file, and a slash action
// changes the stored block's type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "editor/engine/block_save_queue.h"
#include "editor/engine/editor_controller.h"
#include "editor/input/ui/mention_menu.h"
#include "editor/input/ui/slash_menu.h"
#include "editor/ui/inline_menus.h"
#include "editor/ui/page_editor_view.h"
#include "store/pages/create_page.h"
#include "store/pages_fixture.h"
#include "store/write/block_store.h"
#include "store/write/save_blocks.h"
#include "../store_suggestions.h"
#include "x11_tools.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::runTool;

// Says that titles are known without reading any, which is enough for tests that look at stored
// runs and not at drawn titles.
QCoro::Task<bool> x11TitlesKnown() { co_return true; }

// Parent and title are taken by value so they live in the coroutine frame across the co_await. The
// CreatePage pointer is not owned and must outlive the task. Without subpage the parent is dropped
// and the page is made at the top level.
QCoro::Task<std::optional<std::string>> x11CreatePage(CreatePage* create, std::string parent, QString title,
                                                       bool subpage) {
  const Page made = co_await create->call(subpage ? std::optional<std::string>(parent) : std::nullopt,
                                          title.toStdString());
  co_return made.uid;
}

// Runs the whole page editor view over a real page store. open() loads the page held in journal,
// the tests type and press keys, and sqlite() flushes the queue and reads the result back through
// a separate program, so an answer proves that the edit reached the file.
class X11MenusTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    // main() starts Xvfb; without it these tests cannot do what they say.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_FAIL() << "no X server: Xvfb is not installed or did not start";
    // As in any GTEST_FAIL here, SetUp returns at once and the members below stay null for
    // TearDown.
    for (const char* tool : {"xdotool", "sqlite3"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_FAIL() << tool << " is not installed";
    }
    PagesTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
    search = std::make_unique<testing::StoreSuggestions>(*context);
    creator = std::make_unique<CreatePage>(*pages, *unitOfWork);
    // The journal is the page being edited; the other page is there to be found by the mention
    // search.
    journal = makePage("Journal");
    harbour = makePage("Harbour plan");
  }
  // The window goes first because its view works on the controller. The queue is flushed while the
  // saver still exists, and the base fixture closes last. A null saver means SetUp returned early.
  void TearDown() override {
    window.reset();
    if (queue) awaitTask(queue->flush());
    queue.reset();
    controller.reset();
    if (saver) PagesTest::TearDown();
  }

  // Opens whatever page journal holds at the moment, so a test can assign another page and call it
  // again once the old window, queue and controller are gone.
  void open() {
    Block block;
    // Sixteen zeros and the tail of the page's uid keep the block uid at full length and make it
    // differ from page to page, which the test that opens several pages needs.
    block.uid = std::string(16, '0') + journal.uid.substr(16);  // one first block per page
    block.pageUid = journal.uid;
    block.sortKey = "a1";
    block.type = "paragraph";
    awaitTask(saver->call(BlockChanges{journal.uid, {block}, {}}));
    controller = std::make_unique<EditorController>(journal.uid, EditorHost{}, clock);
    // The page uid is copied into the lambda, so the read does not depend on the fixture's member.
    controller->load(run([uid = journal.uid](SqlSession& s) { return BlockStore::blocksOfPage(s, uid); }));
    // These are Qt's own timers, so saves can also start by themselves during the waits. sqlite()
    // flushes anyway, and results do not hang on that timing.
    queue = std::make_unique<BlockSaveQueue>(
        journal.uid, [this](BlockChanges changes) -> QCoro::Task<void> { co_await saver->call(std::move(changes)); },
        QtTimerSource::instance());
    queue->attach(controller->changes());
    PageEditorCallbacks callbacks;
    callbacks.pageSuggestions = [this](QString query) {
      return search->suggestions.call(std::move(query), journal.uid);
    };
    callbacks.loadLinkedPages = [](std::vector<std::string>) { return x11TitlesKnown(); };
    callbacks.createPage = [this](QString title, bool subpage) {
      return x11CreatePage(creator.get(), journal.uid, std::move(title), subpage);
    };
    window = std::make_unique<QWidget>();
    window->resize(700, 500);
    // The window owns the view as its parent. The raw pointer dangles after window.reset() until
    // the next open() sets it.
    view = new PageEditorView(*controller, {}, std::move(callbacks), {}, window.get());
    view->setGeometry(0, 0, 700, 500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // X focus belongs to the top-level window; setFocus then directs the keys to the view inside
    // it.
    runTool("xdotool", {"windowfocus", "--sync", QString::number(window->winId())});
    view->setFocus();
    QTest::qWait(50);
  }
  void type(const QString& text) { runTool("xdotool", {"type", "--delay", "40", "--", text}); }
  void key(const QString& keys) { runTool("xdotool", {"key", "--delay", "40", keys}); }
  // Rows of a statement, read by the sqlite3 program from the database file.
  QString sqlite(const QString& statement) {
    // Pending edits live in memory, where another process cannot see them, so they are flushed
    // before sqlite3 runs. It separates columns with "|" and rows with a newline; trimmed() drops
    // the last newline.
    awaitTask(queue->flush());
    return runTool("sqlite3", {QString::fromStdString(file().string()), statement}).trimmed();
  }

  std::unique_ptr<SaveBlocks> saver;
  std::unique_ptr<testing::StoreSuggestions> search;
  std::unique_ptr<CreatePage> creator;
  Page journal;
  Page harbour;
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<BlockSaveQueue> queue;
  std::unique_ptr<QWidget> window;
  PageEditorView* view = nullptr;
};

TEST_F(X11MenusTest, TypedPageLinkBecomesAMentionWithItsLinkRow) {
  open();
  type("See [[Harb");
  QTest::qWait(400);  // past the menu's wait and the search
  ASSERT_NE(view->inlineMenus().mentionMenu(), nullptr);
  // "Harb" fits "Harbour plan" and not "Journal", so one suggestion is expected.
  EXPECT_EQ(view->inlineMenus().mentionMenu()->state().suggestions().size(), 1u);
  // The view must keep the focus while the menu is open, or further letters would no longer reach
  // the page.
  EXPECT_EQ(QApplication::focusWidget(), view);
  key("Return");
  QTest::qWait(100);
  EXPECT_EQ(view->inlineMenus().mentionMenu(), nullptr);
  const QString link = QString::fromStdString(journal.uid + "|" + harbour.uid + "|");
  // Compares source and target and leaves the third column, kind, open.
  EXPECT_TRUE(sqlite("SELECT source_page_uid, target_page_uid, kind FROM links").startsWith(link));
  // The typed "[[Harb" is replaced as a whole: the text before it stays a run and the mention
  // follows with the uid, not the title.
  EXPECT_EQ(sqlite("SELECT text FROM blocks WHERE page_uid = '" + QString::fromStdString(journal.uid) + "'"),
            QString::fromStdString(R"([{"t":"See "},{"p":")" + harbour.uid + R"("}])"));
}

// The space in the title does not close this menu, unlike the slash menu. The new page has no
// parent, and the link must point at the very uid the store gave it.
TEST_F(X11MenusTest, CreateRowMakesThePageAndLinksIt) {
  open();
  type("[[Zebra crossing");
  QTest::qWait(400);
  key("Return");  // the first row: no page has that name, so it creates one
  QTest::qWait(300);
  const QString made = sqlite("SELECT uid || '|' || COALESCE(parent_uid, '-') FROM pages WHERE title = 'Zebra crossing'");
  // 32 characters of uid, the "|" and the "-" that COALESCE puts in for a missing parent make 34.
  // It is an ASSERT because the uid is cut from this string below.
  ASSERT_EQ(made.size(), 34);
  EXPECT_TRUE(made.endsWith("|-"));
  EXPECT_EQ(sqlite("SELECT target_page_uid FROM links WHERE source_page_uid = '" + QString::fromStdString(journal.uid) +
                   "'"),
            made.left(32));
}

TEST_F(X11MenusTest, SlashHeadAndEnterMakesAHeading) {
  open();
  type("/head");
  QTest::qWait(100);
  ASSERT_NE(view->inlineMenus().slashMenu(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), view);
  // Down moves from the first match to the second, which is why heading2 and not heading1 is
  // expected. The typed "/head" is gone from the stored text.
  key("Down");
  key("Return");
  QTest::qWait(100);
  type("Harbour");
  EXPECT_EQ(sqlite("SELECT type || ' ' || text FROM blocks WHERE page_uid = '" + QString::fromStdString(journal.uid) +
                   "' ORDER BY sort_key"),
            R"(heading2 [{"t":"Harbour"}])");
}

TEST_F(X11MenusTest, EnterAfterAHeadingAndTwiceInAListMakesTheNextBlocks) {
  open();
  type("# Title");
  key("Return");
  type("text");
  key("Return");
  type("- a");
  key("Return");
  key("Return");  // the empty item ends the list
  type("[] task");
  EXPECT_EQ(sqlite("SELECT type || ' ' || depth || ' ' || text FROM blocks WHERE page_uid = '" +
                   QString::fromStdString(journal.uid) + "' ORDER BY sort_key"),
            QStringLiteral(R"(heading1 0 [{"t":"Title"}])" "\n" R"(paragraph 0 [{"t":"text"}])" "\n"
                           R"(bulleted 0 [{"t":"a"}])" "\n" R"(todo 0 [{"t":"task"}])"));
}

// Runs several commands through the same steps, each on a new page so that the rows of one case
// cannot mix with another's. "/dered" shows that a match may start inside a name.
TEST_F(X11MenusTest, TypedSlashCommandsAndEnterMakeTheirBlocks) {
  const struct {
    const char* typed;
    std::vector<const char*> keys;
    QString stored;  // "type runs" per block, in order
  } cases[] = {
      {"/h2", {"Return"}, R"(heading2 [{"t":"Harbour"}])"},
      {"/heading", {"Down", "Return"}, R"(heading2 [{"t":"Harbour"}])"},
      {"/dered", {"Return"}, R"(numbered [{"t":"Harbour"}])"},
      {"/todo", {"Return"}, R"(todo [{"t":"Harbour"}])"},
      // A space ends the command: the words stay as typed, Enter splits.
      {"/heading 2", {"Return"}, "paragraph [{\"t\":\"/heading 2\"}]\nparagraph [{\"t\":\"Harbour\"}]"},
  };
  for (const auto& c : cases) {
    // Adds the typed command to a failure's message, since all cases share the same EXPECT line.
    SCOPED_TRACE(c.typed);
    journal = makePage(QStringLiteral("Journal %1").arg(c.typed).toStdString());
    open();
    type(QString::fromUtf8(c.typed));
    QTest::qWait(100);
    for (const char* k : c.keys) key(QString::fromLatin1(k));
    QTest::qWait(100);
    type("Harbour");
    EXPECT_EQ(sqlite("SELECT type || ' ' || text FROM blocks WHERE page_uid = '" + QString::fromStdString(journal.uid) +
                     "' ORDER BY sort_key"),
              c.stored);
    // Same order as TearDown. If open() replaced the controller while the old window was alive,
    // that window's view would be left with a destroyed one.
    window.reset();
    awaitTask(queue->flush());
    queue.reset();
    controller.reset();
  }
}

}  // namespace
}  // namespace vellumo
