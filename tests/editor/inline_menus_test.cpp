// The "/" and "[[" menus inside the page editor view: typing opens and
// filters them, their keys come before the editor's, a pick changes the page
// through the controller, and the editor keeps the focus throughout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "editor/input/ui/mention_menu.h"
#include "editor/input/ui/slash_menu.h"
#include "editor/ui/inline_menus.h"
#include "editor/ui/page_editor_commands.h"
#include "support/await_task.h"
#include "editor/ui/page_editor_view.h"
#include "editor_fixture.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::storedBlock;

// Real key and mouse events go to a PageEditorView in a shown window, and the results are read
// back from the controller's document. The fixture's callbacks stand for the page screen: they log
// each request in its vectors and answer without awaiting anything. Time moves only through the
// manual timers, so a test decides when a delayed page query goes out. Table tests call SetUp and
// TearDown for each row to get a new page. The last test needs no window and checks the list of
// block types on its own.
const std::string kPlanUid(32, 'c');
const std::string kPlantsUid(32, 'f');
// All nines, so the four characters that openPage logs read "9999".
const std::string kCreatedUid(32, '9');

// The query is logged before it is matched, so a query without results counts too. Titles match by
// prefix and without regard to case: "Plan" finds both Plan and Plants.
QCoro::Task<std::vector<PageSuggestion>> inlineSuggestions(std::vector<QString>* asked, QString query) {
  asked->push_back(query);
  std::vector<PageSuggestion> out;
  for (const auto& [uid, title] : {std::pair{kPlanUid, "Plan"}, std::pair{kPlantsUid, "Plants"}}) {
    // A blank query trims to the empty string, which every title starts with, so it returns both
    // pages.
    if (QString::fromUtf8(title).startsWith(query.trimmed(), Qt::CaseInsensitive)) out.push_back({uid, title, {}, {}});
  }
  co_return out;
}

// Answers true only the first time a uid is asked for, which tells the editor that something new
// was learned. Only the first uid is looked at, so the list must not be empty.
QCoro::Task<bool> inlineLoaded(std::vector<std::string>* loaded, std::vector<std::string> uids) {
  const bool fresh = std::find(loaded->begin(), loaded->end(), uids.front()) == loaded->end();
  if (fresh) loaded->push_back(uids.front());
  co_return fresh;
}

// The attempt is logged before the failure flag is read, so a failed creation still shows in the
// log. The flag comes as a pointer and is read at call time: a test may set it after SetUp.
QCoro::Task<std::optional<std::string>> inlineCreated(std::vector<std::string>* created, bool* fail, QString title,
                                                      bool subpage) {
  created->push_back((subpage ? "subpage " : "page ") + title.toStdString());
  if (*fail) co_return std::nullopt;
  co_return kCreatedUid;
}

void awaitCommand(QCoro::Task<void> task) { testing::awaitTask(std::move(task)); }

// A page of two paragraphs, an empty one with the caret and "Second", in a focused editor. SetUp
// can run again inside a test body; it rebuilds the controller, the window and the logs but leaves
// failCreate and screenSubpage as the test set them.
class InlineMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The view works on the controller, so the old window goes before the controller is replaced
    // below. In the first row of a table test the window from gtest's own SetUp call is still
    // there.
    window.reset();
    asked.clear();
    loaded.clear();
    created.clear();
    commands.clear();
    events.clear();
    EditorHost host;
    // With the manual timers the editor's delays pass only when a test calls timers.advance.
    host.timers = &timers;
    controller = std::make_unique<EditorController>("page", host, clock);
    controller->load({storedBlock("b1", "a0", "paragraph", ""), storedBlock("b2", "a1", "paragraph", "Second")});
    PageEditorCallbacks callbacks;
    callbacks.pageSuggestions = [this](QString query) { return inlineSuggestions(&asked, std::move(query)); };
    callbacks.loadLinkedPages = [this](std::vector<std::string> uids) { return inlineLoaded(&loaded, std::move(uids)); };
    callbacks.createPage = [this](QString title, bool subpage) {
      return inlineCreated(&created, &failCreate, std::move(title), subpage);
    };
    // With this callback the screen handles the subpage action itself; without it the editor goes
    // through createPage. The callbacks are moved into the view below, so the choice has to be
    // made before SetUp.
    if (screenSubpage) callbacks.slashCommands.insertSubpage = [this] { commands.push_back("subpage"); };
    // Logged in two places: events keeps the order against flush and openPage, created keeps the
    // entry "subpage collection".
    callbacks.createCollection = [this] {
      events.push_back("create collection");
      return inlineCreated(&created, &failCreate, QStringLiteral("collection"), true);
    };
    // Borrows inlineLoaded for its answer, so "flush" also lands in loaded. Tests that look for a
    // linked page there read the first entry.
    callbacks.flush = [this] {
      events.push_back("flush");
      return inlineLoaded(&loaded, {"flush"});
    };
    callbacks.openPage = [this](const std::string& uid, bool newTab) {
      events.push_back("open " + uid.substr(0, 4) + (newTab ? " in a new tab" : ""));
    };
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    // The window is the parent and deletes the view; the fixture keeps only a plain pointer.
    view = new PageEditorView(*controller, {}, std::move(callbacks), {}, window.get());
    view->setGeometry(0, 0, 800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A widget has the focus only while its window is active, and expectFocusInEditor depends on
    // that.
    QApplication::setActiveWindow(window.get());
    view->setFocus();
    // The caret stands in the empty first block, so the first typed character is at the start of a
    // line.
    QTextCursor cursor(controller->document().blockAt(0));
    view->setTextCursor(cursor);
  }
  // Takes the view down while its controller still exists. gtest calls this once more after a
  // table test's own call, when the pointer is already empty and the reset does nothing.
  void TearDown() override { window.reset(); }

  // Goes from the text block through its node id to the draft, so it checks the data of the block
  // and not its looks. The block must exist, since the draft is used without a check.
  std::string typeOf(int block) const {
    return controller->draftForNodeId(DocumentNodes::idOf(controller->document().blockAt(block)))->type;
  }
  // The text as JSON runs: "[]" when empty, "t" for plain text and "p" for a page mention.
  std::string runsOf(int block) const {
    return controller->draftForNodeId(DocumentNodes::idOf(controller->document().blockAt(block)))->text.toJsonText();
  }
  // Null while no such menu is open. The tests ask again after keys that may close the menu and do
  // not hold on to the pointer.
  SlashMenu* slash() { return view->inlineMenus().slashMenu(); }
  MentionMenu* mention() { return view->inlineMenus().mentionMenu(); }
  // The menus get their keys through the editor, so opening, filtering or picking must never move
  // the focus away from it.
  void expectFocusInEditor() {
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), view);
  }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<QWidget> window;
  PageEditorView* view = nullptr;
  std::vector<QString> asked;
  std::vector<std::string> loaded;
  std::vector<std::string> created;
  std::vector<std::string> commands;
  std::vector<std::string> events;
  // Read at the moment of a creation. SetUp does not reset it, so table rows assign it each time.
  bool failCreate = false;
  // Read once in SetUp, when the callbacks are built; a later change has no effect on the open
  // view.
  bool screenSubpage = true;
};

TEST_F(InlineMenusTest, SlashAtTheLineStartFiltersAndEnterRunsTheHighlightedAction) {
  QTest::keyClicks(view, "/");
  ASSERT_NE(slash(), nullptr);
  EXPECT_TRUE(slash()->isVisible());
  EXPECT_EQ(slash()->state().actions().size(), 18u);
  expectFocusInEditor();
  QTest::keyClicks(view, "head");
  ASSERT_NE(slash(), nullptr);
  EXPECT_EQ(slash()->state().actions().size(), 3u);
  // Below the caret, inside the window.
  const QRect anchor = *view->inlineMenus().anchor();
  EXPECT_GE(slash()->y(), anchor.bottom());
  EXPECT_LE(slash()->geometry().right(), window->width());

  // One step down from the first of the three rows reaches Heading 2.
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(slash(), nullptr);
  EXPECT_EQ(typeOf(0), "heading2");
  EXPECT_EQ(runsOf(0), "[]");  // the typed "/head" is gone
  // Still two blocks: the menu took the Return key, and the paragraph changed its type in place
  // without being split.
  EXPECT_EQ(controller->document().nodeCount(), 2);
  expectFocusInEditor();
}

TEST_F(InlineMenusTest, SlashMenuKeysAndEscape) {
  const struct {
    const char* typed;
    std::vector<Qt::Key> keys;
    bool menuAfter;
    std::string firstType;
    std::string firstRuns;
    int nodes;
    std::vector<std::string> commands;
  } cases[] = {
      // Escape closes the menu and keeps the text.
      {"/quo", {Qt::Key_Escape}, false, "paragraph", R"([{"t":"/quo"}])", 2, {}},
      // Arrow up on the first row goes to the last one (Today's date, no date source here).
      {"/", {Qt::Key_Up, Qt::Key_Return}, false, "paragraph", "[]", 2, {}},
      // No match: Enter reaches the editor and splits the block.
      {"/zzz", {Qt::Key_Return}, false, "paragraph", R"([{"t":"/zzz"}])", 3, {}},
      // A space ends the query.
      {"/h ", {}, false, "paragraph", R"([{"t":"/h "}])", 2, {}},
      // The page screen's commands run for actions that are more than a block.
      {"/subp", {Qt::Key_Return}, false, "paragraph", "[]", 2, {"subpage"}},
      // Tab indents the block; the menu stays.
      {"/quo", {Qt::Key_Tab}, true, "paragraph", R"([{"t":"/quo"}])", 2, {}},
  };
  // Each row gets its own page, as the earlier keys have changed the text, the type or the number
  // of blocks.
  for (const auto& c : cases) {
    SetUp();
    QTest::keyClicks(view, c.typed);
    for (Qt::Key key : c.keys) QTest::keyClick(view, key);
    EXPECT_EQ(slash() != nullptr, c.menuAfter) << c.typed;
    EXPECT_EQ(typeOf(0), c.firstType) << c.typed;
    EXPECT_EQ(runsOf(0), c.firstRuns) << c.typed;
    EXPECT_EQ(controller->document().nodeCount(), c.nodes) << c.typed;
    // The plain name is the fixture's log, c.commands is what the row expects.
    EXPECT_EQ(commands, c.commands) << c.typed;
    expectFocusInEditor();
    TearDown();
  }
}

// Opening the menu asks for pages at once with an empty query; further typing waits 120 ms and
// then asks once for the whole query.
TEST_F(InlineMenusTest, PageLinkMenuDebouncesAndEnterLeavesAMention) {
  QTest::keyClicks(view, "[[");
  ASSERT_NE(mention(), nullptr);
  EXPECT_EQ(asked, (std::vector<QString>{""}));
  QTest::keyClicks(view, "Plan");
  // Four more letters, but no new request until the timers move.
  EXPECT_EQ(asked.size(), 1u);
  timers.advance(120ms);
  EXPECT_EQ(asked, (std::vector<QString>{"", "Plan"}));
  ASSERT_NE(mention(), nullptr);
  EXPECT_EQ(mention()->state().rowCount(), 4);  // Plan, Plants and the two create rows
  expectFocusInEditor();

  // Taken before the pick, so that the checks below count only the rebuilds that the mention
  // causes.
  const int builds = view->stylesheetBuilds();
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(mention(), nullptr);
  // The mention replaces the trigger and the query together; nothing of "[[Plan" is left.
  EXPECT_EQ(runsOf(0), R"([{"p":")" + kPlanUid + R"("}])");
  EXPECT_EQ(loaded, (std::vector<std::string>{kPlanUid}));
  EXPECT_EQ(view->stylesheetBuilds(), builds + 1);  // the new title is drawn
  expectFocusInEditor();

  // A page the editor already knows does not rebuild the stylesheet.
  QTest::keyClicks(view, " [[Plan");
  timers.advance(120ms);
  QTest::keyClick(view, Qt::Key_Return);
  // The space typed before the second "[[" stays as a text run between the two mentions.
  EXPECT_EQ(runsOf(0), R"([{"p":")" + kPlanUid + R"("},{"t":" "},{"p":")" + kPlanUid + R"("}])");
  EXPECT_EQ(view->stylesheetBuilds(), builds + 1);
}

// The menu for "Plan" has four rows: Plan, Plants, new page, new subpage. The highlight starts at
// row 0, so two steps down reach the new page and three the new subpage.
TEST_F(InlineMenusTest, CreateRowsMakeAPageAndMentionIt) {
  const struct {
    int downs;
    bool fail;
    std::string created;
    std::string runs;
  } cases[] = {
      // Below Plan and Plants.
      {2, false, "page Plan", R"([{"p":")" + kCreatedUid + R"("}])"},
      {3, false, "subpage Plan", R"([{"p":")" + kCreatedUid + R"("}])"},
      // A failed creation inserts nothing; the typed text stays.
      {2, true, "page Plan", R"([{"t":"[[Plan"}])"},
  };
  for (const auto& c : cases) {
    SetUp();
    // Set after SetUp, which is early enough because the callback reads the flag only when a page
    // is created.
    failCreate = c.fail;
    QTest::keyClicks(view, "[[Plan");
    // Lets the query for "Plan" go out first, because the number of steps down counts on its rows.
    timers.advance(120ms);
    for (int i = 0; i < c.downs; ++i) QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(created, (std::vector<std::string>{c.created}));
    EXPECT_EQ(runsOf(0), c.runs);
    created.clear();
    TearDown();
  }
}

TEST_F(InlineMenusTest, EscapeClosesThePageLinkMenuAndAClickPicksARow) {
  QTest::keyClicks(view, "[[Pla");
  timers.advance(120ms);
  ASSERT_NE(mention(), nullptr);
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(mention(), nullptr);
  EXPECT_EQ(runsOf(0), R"([{"t":"[[Pla"}])");
  // The dismissed query does not come back while typing on.
  QTest::keyClicks(view, "n");
  EXPECT_EQ(mention(), nullptr);

  // A different block starts a new query, so the earlier Escape has no hold on it.
  QTextCursor cursor(controller->document().blockAt(1));
  cursor.movePosition(QTextCursor::EndOfBlock);
  view->setTextCursor(cursor);
  QTest::keyClicks(view, " [[Pla");
  timers.advance(120ms);
  ASSERT_NE(mention(), nullptr);
  // The second row (Plants), clicked.
  const QPoint row(40, InlineMenuList::kPad + InlineMenuList::kItemHeight + InlineMenuList::kItemHeight / 2);
  // The click has to go to the child widget under that point, in the child's own coordinates,
  // hence the mapping below.
  QWidget* rows = mention()->childAt(row);
  ASSERT_NE(rows, nullptr);
  QTest::mouseClick(rows, Qt::LeftButton, {}, rows->mapFrom(mention(), row));
  // Handles what the click left in the event queue before the page is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(runsOf(1), R"([{"t":"Second "},{"p":")" + kPlantsUid + R"("}])");
  expectFocusInEditor();
}

TEST_F(InlineMenusTest, SubpageAndCollectionActionsInsertPageLinkBlocks) {
  const struct {
    const char* typed;
    bool fail;
    bool readOnly;
    std::vector<std::string> created;
    std::vector<std::string> events;
    std::string firstType;
  } cases[] = {
      // The empty paragraph becomes the page-link block.
      {"/subp", false, false, {"subpage "}, {}, "pageLink"},
      // The collection's block is stored before the collection opens.
      {"/collec", false, false, {"subpage collection"}, {"create collection", "flush", "open 9999 in a new tab"},
       "pageLink"},
      {"/subp", true, false, {"subpage "}, {}, "paragraph"},
      {"/collec", true, false, {"subpage collection"}, {"create collection"}, "paragraph"},
  };
  for (const auto& c : cases) {
    // Must come before SetUp: without the screen's own command, "/subp" makes the page through
    // createPage, with an empty title.
    screenSubpage = false;
    SetUp();
    failCreate = c.fail;
    QTest::keyClicks(view, c.typed);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(created, c.created) << c.typed;
    // The order is the point here: create, then flush, then open. After a failed creation neither
    // of the last two may follow.
    EXPECT_EQ(events, c.events) << c.typed;
    EXPECT_EQ(typeOf(0), c.firstType) << c.typed;
    if (!c.fail) {
      const auto draft = controller->draftForNodeId(DocumentNodes::idOf(controller->document().blockAt(0)));
      EXPECT_EQ(draft->props.value("page", ""), kCreatedUid) << c.typed;
      ASSERT_FALSE(loaded.empty());
      EXPECT_EQ(loaded.front(), kCreatedUid) << c.typed;  // its title is known to the block
      // The page link took the place of the empty paragraph and was not added as a third block.
      EXPECT_EQ(controller->document().nodeCount(), 2) << c.typed;
    }
    TearDown();
  }
  // A page being read offers no commands.
  SetUp();
  view->setConfig(PageEditorConfig{.readOnly = true});
  awaitCommand(view->commands().insertSubpage());
  awaitCommand(view->commands().insertCollection());
  // failCreate is still true from the last row, but failed attempts are logged as well, so an
  // empty log shows that no creation was even tried.
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(typeOf(0), "paragraph");
}

// Each entry is written out as one string, with a star for the checked type and its shortcut, so a
// single comparison covers labels, order, check mark and keys.
TEST(TurnIntoItemsTest, ElevenTextTypesWithTheCurrentCheckedAndDigitShortcuts) {
  const InlineMenuTexts texts = InlineMenuTexts::english();
  std::vector<BlockType> chosen;
  const auto items =
      PageEditorCommands::turnIntoItems(texts, BlockType::heading2, [&](BlockType type) { chosen.push_back(type); });
  std::vector<std::string> rows;
  for (const auto& entry : items) {
    // std::get throws for another kind of entry, so this also requires a list without separators
    // or submenus.
    const auto& item = std::get<kits::TyMenuItem>(entry.kind);
    std::string row = item.label.toStdString();
    if (item.checked.value_or(false)) row += " *";
    // The digit keys have consecutive codes, so the difference from Key_0 is the digit itself:
    // Key_3 gives 3.
    if (item.shortcut) row += " Ctrl+Shift+" + std::to_string(item.shortcut->other.key - Qt::Key_0);
    EXPECT_TRUE(!item.shortcut || (item.shortcut->other.control && item.shortcut->other.shift &&
                                   item.shortcut->apple.meta && item.shortcut->apple.alt));
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Text Ctrl+Shift+0", "Heading 1 Ctrl+Shift+1", "Heading 2 * Ctrl+Shift+2",
                                            "Heading 3 Ctrl+Shift+3", "Bulleted list Ctrl+Shift+4",
                                            "Numbered list Ctrl+Shift+5", "To-do Ctrl+Shift+6", "Toggle Ctrl+Shift+7",
                                            "Quote Ctrl+Shift+8", "Callout Ctrl+Shift+9", "Code"}));
  // Index 10 is Code, the eleventh row. The digits 0 to 9 are used up by the ten rows before it,
  // so it has no shortcut.
  std::get<kits::TyMenuItem>(items[10].kind).onSelected();
  EXPECT_EQ(chosen, std::vector<BlockType>{BlockType::code});
  // Without a current type the check state is absent altogether, which is not the same as being
  // present and false.
  for (const auto& entry : PageEditorCommands::turnIntoItems(texts, std::nullopt, [](BlockType) {})) {
    EXPECT_FALSE(std::get<kits::TyMenuItem>(entry.kind).checked.has_value());
  }
}

}  // namespace
}  // namespace vellumo
