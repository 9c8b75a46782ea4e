// The new tab page over a real database and the real sidebar state holder:
// which body shows for what the workspace holds, the content column's side
// margins, the header's toolbar controls, what every button and recent row
// does, and the page in both themes written as PNGs (into
// $VELLUMO_GALLERY_DIR when set) for review.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "l10n/localization_scope.h"
#include "pages/page_actions_fixture.h"
#include "pages/sidebar_tree_controller.h"
#include "shell/ui/new_tab_page.h"
#include "store/write/block_store.h"
#include "store/pages/create_guide_page.h"
#include "store/write/save_blocks.h"
#include "support/fake_preference_store.h"

namespace vellumo {
namespace {

using kits::FwBrightness;
using kits::FwTheme;
using testing::awaitTask;

// The settings as the app-settings model would publish them.
class NewTabSettings final : public StateHolder<AppSettingsState> {
 public:
  // Copies the current settings, changes the one flag and publishes the whole state, so the other
  // settings keep their values and watchers of the holder are told.
  void showRecent(bool on) {
    AppSettingsState next = state();
    next.home.showRecent = on;
    setState(std::move(next));
  }
};

// Without a parent the page counts as top level, which decides between the welcome and the main
// body in the cases below.
Page pageTitled(const std::string& uid, const std::string& title, std::optional<std::string> parent = std::nullopt) {
  Page page;
  page.uid = uid;
  page.title = title;
  page.parentUid = std::move(parent);
  return page;
}

// The body the page chooses for states the database cannot reach on its own.
TEST(NewTabLayoutTest, BodyForHandMadeStates) {
  // Sets the status before the case fills in its part. A default state is not ready yet, which is
  // why the loading case uses one directly and expects no body.
  const auto ready = [](std::function<void(SidebarTreeState&)> fill) {
    SidebarTreeState state;
    state.status = SidebarStatus::ready;
    fill(state);
    return state;
  };
  struct Case {
    const char* name;
    SidebarTreeState state;
    NewTabBody body;
  };
  // A recent page, a pinned page or a top-level row is each enough for the main body. A row whose
  // parent is "gone" is not: it is below a page that is not in the tree, so the workspace still
  // counts as empty.
  const std::vector<Case> cases = {
      {"loading", SidebarTreeState{}, NewTabBody::none},
      {"ready, nothing at all", ready([](SidebarTreeState&) {}), NewTabBody::welcome},
      {"recent pages with an empty tree",
       ready([](SidebarTreeState& s) { s.recent.push_back({.page = pageTitled("r", "Visited")}); }), NewTabBody::main},
      {"a pinned page only", ready([](SidebarTreeState& s) { s.pinned.push_back(pageTitled("p", "Pinned")); }),
       NewTabBody::main},
      {"only rows below another page",
       ready([](SidebarTreeState& s) { s.rows = PageTreeRows({{.page = pageTitled("c", "Child", "gone")}}); }),
       NewTabBody::welcome},
      {"a top-level row", ready([](SidebarTreeState& s) { s.rows = PageTreeRows({{.page = pageTitled("t", "Top")}}); }),
       NewTabBody::main},
  };
  for (const Case& c : cases) EXPECT_EQ(NewTabLayout::bodyFor(c.state), c.body) << c.name;
}

// The temporary directory is static so that it outlives the single call and is removed when the
// process ends. Pictures last beyond the run only when the variable names a directory, which is
// created here if needed.
QString newTabShotDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (env.isEmpty()) return temp.path();
  QDir().mkpath(env);
  return env;
}

// Each test fills the database with makePage, visit or sql, calls open, and then looks widgets up
// by object name. The sidebar holder reads the database on its own, so a later change reaches the
// page only after waitForSidebar.
class NewTabPageTest : public testing::PageActionsTest {
 protected:
  // The base goes first because it creates the context, unit of work and stamps dereferenced here,
  // and the guide in turn needs saveBlocks. The records are cleared and the setting turned back on
  // because freshStart runs this several times within one test, and a case may have turned it off.
  void SetUp() override {
    PageActionsTest::SetUp();
    saveBlocks = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
    guide = std::make_unique<CreateGuidePage>(*pages, *saveBlocks, *unitOfWork);
    calls.clear();
    opened.clear();
    host.errors.clear();
    settings.showRecent(true);
  }
  // Starts again on a new, empty database.
  void freshStart() {
    // Everything that uses the database is torn down before its files go. SQLite keeps its
    // write-ahead log and shared memory beside the database, so both go with it, or old data could
    // meet the new file. Removing a file that does not exist is no error.
    TearDown();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file().string() + suffix);
    SetUp();
  }
  // The order matters: the page in the window refers to the controller's state, and the controller
  // reads the database that the base takes down. After this newTab points at nothing usable until
  // show sets it again.
  void TearDown() override {
    window.reset();
    controller.reset();
    PageActionsTest::TearDown();
  }

  // The callbacks only note what was asked for, as "open <uid>", "recent" or "search", so a test
  // can tell a navigation request from a page created through the actions, which lands in opened
  // instead.
  NewTabInputs inputs(StateHolder<SidebarTreeState>& sidebar) {
    NewTabInputs in{.sidebar = sidebar, .settings = settings, .actions = *actions};
    in.openPage = [this](const Page& page) { calls.push_back("open " + page.uid); };
    in.openRecent = [this] { calls.push_back("recent"); };
    in.openSearch = [this] { calls.push_back("search"); };
    in.pageMenu = [](const Page& page) {
      return std::vector<kits::TyMenuEntry>{kits::TyMenuItem{.label = QString::fromStdString("Open " + page.title),
                                                             .onSelected = [] {}},
                                            kits::TyMenuDivider{}};
    };
    in.guide = guide.get();
    return in;
  }

  // The page in a window of `width` x 700, over the real sidebar holder.
  NewTabPage& open(int width = 1000, FwBrightness brightness = FwBrightness::light) {
    // The new controller replaces the old one before a new window exists, so a test that opens
    // more than once calls freshStart in between to drop the window first. Waiting for ready keeps
    // the page from being judged while it still shows no body.
    controller = std::make_unique<SidebarTreeController>(*db, prefs);
    awaitTask(controller->send(SidebarLoadRequested{}));
    waitUntil([&] { return controller->state().status == SidebarStatus::ready; });
    settle();
    return show(inputs(*controller), width, brightness);
  }
  NewTabPage& show(NewTabInputs in, int width, FwBrightness brightness = FwBrightness::light) {
    // Theme and localization are put on the window before the page is built as its child, so the
    // page can find both from its constructor on. The layout has no margins, which makes the page
    // exactly as wide as the window.
    window = std::make_unique<QWidget>();
    kits::AppTheme::provide(window.get(),
                            kits::AppTheme::data(brightness, brightness == FwBrightness::light ? FwTheme::defaultLight()
                                                                                               : FwTheme::defaultDark()));
    LocalizationScope::install(window.get(), Locale{"en"}, std::nullopt, false);
    newTab = new NewTabPage(std::move(in), window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(newTab);
    window->resize(width, 700);
    window->show();
    settle();
    return *newTab;
  }
  // Lets watched results, deferred deletes and layouts through.
  void settle() {
    // One deletion or layout can post further events, hence the repeated rounds. Deferred deletes
    // are sent by hand because processEvents alone does not run them outside an event loop.
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Waits for the sidebar to publish what the database now holds.
  void waitForSidebar(const std::function<bool(const SidebarTreeState&)>& done) {
    // The state changes before the page has finished rebuilding from it, so the widgets may be
    // looked at only after the settle that follows.
    waitUntil([&] { return done(controller->state()); });
    settle();
  }
  // The same key can be used on more than one body, and an old widget may still be there but
  // hidden, so the first visible match is taken. Null means that nothing with this key is on
  // screen.
  QWidget* shown(const QString& key) const {
    for (QWidget* w : window->findChildren<QWidget*>(key)) {
      if (w->isVisibleTo(window.get())) return w;
    }
    return nullptr;
  }
  // Rows that come from a read (the recent pages) appear once it is back.
  void click(const QString& key) {
    // The assertion leaves only this helper, not the calling test, which goes on to its own
    // checks.
    waitUntil([&] { return shown(key) != nullptr; });
    QWidget* target = shown(key);
    ASSERT_NE(target, nullptr) << key.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    settle();
  }
  // A larger opened_at is a later visit: a page visited at 9 is listed above one visited at 5.
  void visit(const Page& visited, int at) {
    sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, ?)", {visited.uid, at});
  }
  // Every control of the body is inside the window and not covered by its
  // own parent's edge.
  void expectAllButtonsShown() {
    // The keys belong to different bodies, so one that is not on screen is skipped rather than
    // failed. A control that its parent cuts off has a visible region smaller than its own
    // rectangle, which the second check catches.
    for (const char* key : {"workspace-empty-new-page", "workspace-empty-new-collection", "workspace-empty-guide",
                            "new-tab-search"}) {
      QWidget* control = shown(key);
      if (!control) continue;
      const QRect inWindow(control->mapTo(window.get(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(window->rect().contains(inWindow)) << key;
      EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << key;
    }
  }
  void shoot(const QString& name) {
    QTest::qWait(300);  // the controls' colour fades end
    settle();
    expectAllButtonsShown();
    window->grab().save(newTabShotDir() + "/" + name + ".png");
  }

  testing::FakePreferenceStore prefs;
  NewTabSettings settings;
  std::unique_ptr<SaveBlocks> saveBlocks;
  std::unique_ptr<CreateGuidePage> guide;
  std::unique_ptr<SidebarTreeController> controller;
  std::unique_ptr<QWidget> window;
  // Owned by the window as its child, so it is valid only as long as that window.
  NewTabPage* newTab = nullptr;
  std::vector<std::string> calls;
};

TEST_F(NewTabPageTest, BodyFollowsWhatTheWorkspaceHolds) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    NewTabBody body;
    bool recentSection;
  };
  // The body and the recent section are expected separately, because a visited page with the
  // setting off still gives the main body, only without the section. Trashed and archived pages
  // alone leave the workspace on the welcome.
  const std::vector<Case> cases = {
      {"first start", [] {}, NewTabBody::welcome, false},
      {"only trashed and archived pages, never visited",
       [this] {
         const Page trashed = makePage("Old");
         sql("UPDATE pages SET trashed_at = 5 WHERE uid = ?", {trashed.uid});
         const Page archived = makePage("Kept");
         sql("UPDATE pages SET archived_at = 5 WHERE uid = ?", {archived.uid});
       },
       NewTabBody::welcome, false},
      {"one page, never visited", [this] { makePage("Notes"); }, NewTabBody::main, false},
      {"a visited page", [this] { visit(makePage("Notes"), 5); }, NewTabBody::main, true},
      {"a visited page with recent pages turned off",
       [this] {
         visit(makePage("Notes"), 5);
         settings.showRecent(false);
       },
       NewTabBody::main, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshStart();
    // The data goes in before the controller exists, so its first load already finds it.
    c.setUp();
    open();
    // The visited pages arrive on a stream of their own, after the tree.
    if (c.recentSection) waitForSidebar([](const SidebarTreeState& state) { return !state.recent.empty(); });
    EXPECT_EQ(newTab->body(), c.body);
    EXPECT_EQ(shown("new-tab-welcome") != nullptr, c.body == NewTabBody::welcome);
    EXPECT_EQ(shown("new-tab-main") != nullptr, c.body == NewTabBody::main);
    EXPECT_EQ(shown("new-tab-recent") != nullptr, c.recentSection);
  }
}

// One page object lives through the whole test, so each change must arrive through the watched
// states and not through a rebuild by open.
TEST_F(NewTabPageTest, BodyChangesAsTheWorkspaceAndTheSettingChange) {
  open();
  EXPECT_EQ(newTab->body(), NewTabBody::welcome);
  const Page notes = makePage("Notes");
  waitForSidebar([](const SidebarTreeState& s) { return !s.rows->empty(); });
  EXPECT_EQ(newTab->body(), NewTabBody::main);
  EXPECT_EQ(shown("new-tab-recent"), nullptr);

  visit(notes, 5);
  waitForSidebar([](const SidebarTreeState& s) { return !s.recent.empty(); });
  ASSERT_NE(shown("new-tab-recent-" + QString::fromStdString(notes.uid)), nullptr);
  settings.showRecent(false);
  settle();
  EXPECT_EQ(shown("new-tab-recent"), nullptr);
  settings.showRecent(true);
  settle();
  EXPECT_NE(shown("new-tab-recent"), nullptr);

  // Trashing the only page empties the tree and the recent list, and the wait needs both: either
  // one left over would still hold the main body.
  sql("UPDATE pages SET trashed_at = 7 WHERE uid = ?", {notes.uid});
  waitForSidebar([](const SidebarTreeState& s) { return s.rows->empty() && s.recent.empty(); });
  EXPECT_EQ(newTab->body(), NewTabBody::welcome);
}

TEST_F(NewTabPageTest, ContentIsAtMost720WideWithAtLeast24OnEachSide) {
  makePage("Notes");
  struct Case {
    int width, side;
  };
  // The side margin is half of what 720 leaves over, but at least 24. At 800 that is (800 - 720) /
  // 2 = 40 and at 1200 it is 240; at 768 both rules give 24, and at 700 the minimum applies.
  for (const Case c : {Case{700, 24}, Case{768, 24}, Case{800, 40}, Case{1200, 240}}) {
    SCOPED_TRACE(c.width);
    freshStart();
    makePage("Notes");
    open(c.width);
    QWidget* column = newTab->mainColumn();
    ASSERT_NE(column, nullptr);
    // The column itself fills the page; its margins alone centre the content.
    EXPECT_EQ(column->width(), c.width);
    const QMargins margins = column->layout()->contentsMargins();
    EXPECT_EQ(margins.left(), c.side);
    EXPECT_EQ(margins.right(), c.side);
    EXPECT_EQ(margins.top(), 32);
    EXPECT_EQ(margins.bottom(), 24);
    EXPECT_LE(shown("new-tab-search")->width(), 720);
  }
}

TEST_F(NewTabPageTest, HeaderShowsTheToolbarControlsWithoutItsDecoration) {
  open();
  int decorated = 0;
  PaneToolbar toolbar;
  toolbar.leading = [](QWidget*) { return std::vector<QWidget*>{new kits::TyIconButton(kits::FwIcons::arrowLeft, "Back")}; };
  toolbar.trailing = [](QWidget*) { return std::vector<QWidget*>{new kits::TyIconButton(kits::FwIcons::close, "Close")}; };
  // The counter must stay at zero: this page takes the controls of the toolbar but leaves its
  // header decoration alone.
  toolbar.decorateHeader = [&decorated](QWidget*) { ++decorated; };
  toolbar.single = false;
  newTab->setToolbar(toolbar);
  settle();
  auto* title = dynamic_cast<kits::TyHeadingLabel*>(newTab->header()->titleView());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "New Tab");
  QStringList tooltips;
  for (QWidget* child : newTab->header()->findChildren<QWidget*>()) {
    if (auto* button = dynamic_cast<kits::TyIconButton*>(child); button && button->isVisibleTo(window.get())) {
      tooltips << button->tooltip();
    }
  }
  // Comparing the whole list also fixes the order, leading before trailing, and shows that the
  // header has no other visible icon button.
  EXPECT_EQ(tooltips, QStringList({"Back", "Close"}));
  EXPECT_EQ(decorated, 0);
}

TEST_F(NewTabPageTest, EveryButtonRunsItsAction) {
  struct Case {
    const char* key;
    bool welcome;  // pressed on the welcome body, else on the main body
    std::function<void()> check;
  };
  // Each opened entry holds the uid and a flag that must be true here. The page is loaded back
  // from the database, so the check covers what was stored and not just what was announced.
  const auto openedJustCreated = [this](const std::string& kind, const std::string& title) {
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].second);
    const std::optional<Page> made = load(opened[0].first);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->kind == PageKind::collection ? "collection" : "page", kind);
    EXPECT_EQ(made->title, title);
    EXPECT_FALSE(made->parentUid.has_value());
  };
  // With other than one view this returns text such as "views: 0", so a failed comparison shows
  // the count.
  const auto tableView = [this] {
    return run([uid = opened.at(0).first](SqlSession& s) {
      const auto rows = s.select("SELECT name FROM views WHERE collection_uid = ?", {uid});
      return rows.size() == 1 ? sqlToText(rows[0].at(0)) : std::string("views: ") + std::to_string(rows.size());
    });
  };
  const std::vector<Case> cases = {
      {"workspace-empty-new-page", true, [=, this] { openedJustCreated("page", ""); }},
      {"workspace-empty-new-page", false, [=, this] { openedJustCreated("page", ""); }},
      {"workspace-empty-new-collection", true,
       [=, this] {
         openedJustCreated("collection", "");
         EXPECT_EQ(tableView(), "Table");
       }},
      {"workspace-empty-new-collection", false,
       [=, this] {
         openedJustCreated("collection", "");
         EXPECT_EQ(tableView(), "Table");
       }},
      {"workspace-empty-guide", true,
       [=, this] {
         openedJustCreated("page", "Vellumo Guide");
         const std::string uid = opened.at(0).first;
         EXPECT_EQ(run([uid](SqlSession& s) { return BlockStore::blocksOfPage(s, uid).size(); }), 18u);
       }},
      {"new-tab-search", false,
       [this] {
         EXPECT_EQ(calls, std::vector<std::string>{"search"});
         EXPECT_TRUE(opened.empty());
       }},
      {"new-tab-recent-see-all", false,
       [this] {
         EXPECT_EQ(calls, std::vector<std::string>{"recent"});
         EXPECT_TRUE(opened.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.welcome ? " on the welcome" : " on the main body"));
    freshStart();
    std::optional<Page> existing;
    // A visited page brings up the main body and also its recent section, without which the
    // see-all button would not be there to press.
    if (!c.welcome) {
      existing = makePage("Existing");
      visit(*existing, 5);
    }
    open();
    ASSERT_EQ(newTab->body(), c.welcome ? NewTabBody::welcome : NewTabBody::main);
    click(c.key);
    // Creating a page finishes some time after the click, while search and see-all only note a
    // call, so either record ends the wait.
    waitUntil([&] { return !opened.empty() || !calls.empty(); });
    c.check();
    EXPECT_TRUE(host.errors.empty());
  }
}

TEST_F(NewTabPageTest, RecentRowsOpenTheirPageAndCarryThePageMenu) {
  const Page older = makePage("Older");
  // A title of spaces only must show as "Untitled", like an empty one would.
  const Page blank = makePage("  ");
  visit(older, 5);
  visit(blank, 9);
  open();
  const QString olderKey = "new-tab-recent-" + QString::fromStdString(older.uid);
  const QString blankKey = "new-tab-recent-" + QString::fromStdString(blank.uid);
  auto* blankRow = dynamic_cast<kits::TyListRow*>(shown(blankKey));
  auto* olderRow = dynamic_cast<kits::TyListRow*>(shown(olderKey));
  ASSERT_NE(blankRow, nullptr);
  ASSERT_NE(olderRow, nullptr);
  EXPECT_LT(blankRow->y(), olderRow->y()) << "most recent first";
  EXPECT_EQ(blankRow->title(), "Untitled");
  EXPECT_EQ(olderRow->title(), "Older");

  click(olderKey);
  EXPECT_EQ(calls, std::vector<std::string>{"open " + older.uid});
  // A recent row goes through openPage; an entry in opened would mean that the row had used the
  // page actions instead.
  EXPECT_TRUE(opened.empty());
}

// Every save of a recent page's blocks moves its times, which no row shows:
// the rows stay as they are; a new title builds them again.
TEST_F(NewTabPageTest, ASaveThatOnlyMovesARecentPagesTimesKeepsTheRows) {
  const Page plans = makePage("Plans");
  visit(plans, 5);
  open();
  const QString key = "new-tab-recent-" + QString::fromStdString(plans.uid);
  // A QPointer turns null when its widget is deleted, which tells a row that was kept from one
  // that was built again.
  QPointer<QWidget> row = shown(key);
  ASSERT_NE(row, nullptr);
  const auto editedAt = [this] { return controller->state().recent.front().page.editedAt; };
  const auto before = editedAt();

  sql("UPDATE pages SET edited_at = edited_at + 5000, updated_at = updated_at + 5000, hlc = 'moved' WHERE uid = ?",
      {plans.uid});
  // Waiting for the new time proves that the update has reached the state; without it the row
  // would look unchanged simply because nothing had arrived yet.
  waitForSidebar([&](const SidebarTreeState&) { return editedAt() != before; });
  EXPECT_EQ(shown(key), row.data());

  sql("UPDATE pages SET title = 'Plans for May' WHERE uid = ?", {plans.uid});
  waitForSidebar([](const SidebarTreeState& s) { return s.recent.front().page.title == "Plans for May"; });
  auto* renamed = dynamic_cast<kits::TyListRow*>(shown(key));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->title(), "Plans for May");
  EXPECT_TRUE(row.isNull());
}

TEST_F(NewTabPageTest, ShotsInBothThemes) {
  for (const FwBrightness brightness : {FwBrightness::light, FwBrightness::dark}) {
    const QString theme = brightness == FwBrightness::light ? "light" : "dark";
    freshStart();
    open(1000, brightness);
    shoot("new_tab_welcome_" + theme);
    for (const char* title : {"Project plan", "Reading list", "Meeting notes"}) visit(makePage(title), 5);
    makeCollection("Books");
    // Three visited pages and one collection that was never visited make 3 recent entries and 4
    // rows.
    waitForSidebar([](const SidebarTreeState& s) { return s.recent.size() == 3 && s.rows->size() == 4; });
    ASSERT_EQ(newTab->body(), NewTabBody::main);
    shoot("new_tab_main_" + theme);
    // No settle is needed after the resize, as shoot waits before it checks and grabs.
    window->resize(700, 600);
    shoot("new_tab_main_narrow_" + theme);
  }
}

}  // namespace
}  // namespace vellumo
