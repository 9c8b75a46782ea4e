// The workspace screen over a real database: the tabs controller follows
// the pages through the store, and the page editors are the real cache's.
#include "shell/ui/workspace_shell_screen.h"

#include <QLabel>
#include <QTest>

#include "editor/engine/open_editor_cache.h"
#include "fake_main_window.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "kits/tessary/workspace/ui/ty_split_pane.h"
#include "kits/tessary/workspace/ui/ty_tab_strip.h"
#include "pages/page_editor_fixture.h"
#include "shell/desktop_layout_controller.h"
#include "shell/page_navigator.h"
#include "shell/store_page_records.h"
#include "shell/tabs_controller.h"
#include "shell/tabs_prefs.h"
#include "shell/ui/pane_screens.h"
#include "shell/ui/pane_toolbars.h"
#include "shell/ui/workspace_pane_area.h"
#include "shell/ui/workspace_pane_host.h"
#include "l10n/localization_scope.h"
#include "shell/window_prefs_store.h"
#include "shell/workspace_titles.h"
#include "support/fake_preference_store.h"
#include "support/settle_events.h"
#include "workspace_screen_parts.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::settleEvents;

// A page screen that shows the toolbar in its header and remembers what it
// was told.
class RecordingPane final : public PaneContent {
 public:
  RecordingPane(TabRoute shown, QWidget* parent) : PaneContent(parent), route(std::move(shown)) {
    header = new kits::TyHeaderBar(QStringLiteral("page"), this);
    header->setGeometry(0, 0, 600, 44);
    body = new QWidget(this);
    body->setGeometry(0, 44, 600, 400);
    // The pane watches its own body, so a press is counted when it is delivered to the content and
    // not merely when some parent sees it.
    body->installEventFilter(this);
  }
  void setToolbar(const PaneToolbar& toolbar) override {
    // Counts how often the screen was given a toolbar. Tests use it as a measure of rebuilding: an
    // unchanged count means that the workspace did not build its parts again.
    ++toolbars;
    active = toolbar.active;
    applyPaneToolbar(*header, toolbar, {}, true);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == body && event->type() == QEvent::MouseButtonPress) ++presses;
    // Returning false lets the event go on to the body, so counting does not swallow the press.
    return false;
  }

  TabRoute route;
  std::vector<TabRoute> updates;
  kits::TyHeaderBar* header;
  QWidget* body;
  int toolbars = 0;
  bool active = false;
  int presses = 0;
};

// The order of the bases matters. PageEditorTest comes first, so its timers exist when
// WorkspaceScreenParts borrows them for the layout, and they are destroyed after it.
class WorkspaceShellScreenTest : public testing::PageEditorTest, public testing::WorkspaceScreenParts {
 protected:
  WorkspaceShellScreenTest() : WorkspaceScreenParts(timers) {}
  void SetUp() override {
    PageEditorTest::SetUp();
    // Needs the open database, so it runs after the base's SetUp.
    startTabs(*db, clock);
    connect();
    // Registers the two callbacks for page routes: one builds a screen, the other tells an
    // existing screen its new route. `builds` counts the first and `updates` records the second,
    // so a test can tell a kept screen from a replaced one.
    screens.add(
        TabRouteKind::page,
        [this](const TabRoute& route, const PaneToolbar& toolbar, QWidget* parent) {
          auto* pane = new RecordingPane(route, parent);
          // The first toolbar is applied while building, so `toolbars` is already 1 on a new pane.
          pane->setToolbar(toolbar);
          ++builds;
          return pane;
        },
        [](PaneContent& pane, const TabRoute& route) { static_cast<RecordingPane&>(pane).updates.push_back(route); });
  }
  void TearDown() override {
    // The order is fixed: the screen uses the tabs, the navigator and the editor cache, and the
    // tabs use the database that the base closes. Deleting a null screen is harmless if a test
    // never built one.
    delete screen;
    stopTabs();
    PageEditorTest::TearDown();
  }
  void connect() {
    publishedWatch = tabs->subscribe([this](const TabsState&) { ++published; });
  }

  // With `load` false the screen is shown over tabs that have not been read yet, which is the
  // state between start and the first LoadTabs.
  WorkspaceShellScreen* build(bool load = true) {
    WorkspaceShellDeps deps{*tabs, *navigator, layout, screens};
    deps.window = &window;
    // The screen shares the fixture's cache, so editors that a test opens there are the ones the
    // screen can close.
    deps.editors = cache.get();
    deps.locked = [] { return false; };
    screen = new WorkspaceShellScreen(std::move(deps));
    screen->resize(1400, 900);
    screen->show();
    settleEvents();
    if (load) {
      tabs->send(TabsEvents::LoadTabs{});
      waitUntil([this] { return tabs->state().loaded; });
    }
    return screen;
  }

  const WorkspaceTab& activeTab() const { return *tabs->state().activeTab(); }
  // The index must be below the number of panes, as it is not checked. The result is null when the
  // pane has no host or when its content is not a RecordingPane.
  RecordingPane* paneScreen(std::size_t index) const {
    WorkspacePaneHost* host = screen->paneArea()->host(activeTab().panes()[index].id);
    return host ? dynamic_cast<RecordingPane*>(host->content()) : nullptr;
  }
  void open(const Page& page) { tabs->send(TabsEvents::OpenRoute{TabRoute::page(page.uid)}); }
  void split(const Page& page) { tabs->send(TabsEvents::OpenInSplit{TabRoute::page(page.uid)}); }
  // Waits until the store's records of every shown page have arrived.
  void waitForRecords() {
    waitUntil([this] {
      for (const auto& uid : WorkspaceShell::shownUids(tabs->state())) {
        // Records arrive from the store later than the tab state changes. A page counts as arrived
        // as soon as its uid is a key of the map, whatever the value holds.
        if (!tabs->state().pages.count(uid)) return false;
      }
      return true;
    });
  }

  WorkspaceShellScreen* screen = nullptr;
  int builds = 0;
  // Rises with every state the tabs controller publishes, which lets a test show that an action
  // published nothing.
  int published = 0;
  Subscription publishedWatch;
};

TEST_F(WorkspaceShellScreenTest, BeforeTheTabsLoadTheStripIsEmptyAndTheInspectorShowsInfo) {
  build(false);
  EXPECT_EQ(screen->tabStrip()->count(), 0);
  EXPECT_FALSE(screen->paneArea()->split()->isVisible());
  auto* info = dynamic_cast<kits::TyTabbedPanel*>(screen->inspector()->panel());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->objectName(), "workspace-inspector-info");
  auto* hint = info->findChild<QLabel*>("workspace-inspector-hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), QString::fromUtf8("The page’s details appear here."));
  EXPECT_EQ(window.title, "Vellumo");

  tabs->send(TabsEvents::LoadTabs{});
  waitUntil([this] { return tabs->state().loaded; });
  // No stored tabs: one new tab, which names no page.
  EXPECT_EQ(screen->tabStrip()->count(), 1);
  EXPECT_TRUE(screen->paneArea()->split()->isVisible());
  EXPECT_EQ(window.title, "Vellumo");
  EXPECT_EQ(screen->inspector()->panel()->objectName(), "workspace-inspector-info");

  // Another language reaches the info panel at once.
  LocalizationScope::install(screen, Locale::parse("de"), std::nullopt, false);
  QEvent changed(QEvent::LanguageChange);
  // sendEvent delivers the event before it returns, so the new texts can be checked without
  // settling.
  QCoreApplication::sendEvent(screen, &changed);
  // Looked up again because the language change may have replaced the panel, which would leave the
  // old label pointer dangling.
  hint = screen->inspector()->panel()->findChild<QLabel*>("workspace-inspector-hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), QString::fromUtf8("Hier erscheinen die Details der Seite."));
}

TEST_F(WorkspaceShellScreenTest, TheWindowTitleFollowsTheShownPageThroughTheStore) {
  build();
  const Page plans = makePage("Plans");
  open(plans);
  // Its record comes from the store's worker: until then the title is empty.
  EXPECT_EQ(window.title, "Vellumo");
  waitUntil([this] { return window.title == "Plans — Vellumo"; });
  EXPECT_EQ(screen->tabStrip()->tabs().front().title, "Plans");

  // Deletes the row behind the controller's back, so the new title can only come from watching the
  // store.
  sql("DELETE FROM pages WHERE uid = ?", {plans.uid});
  waitUntil([this] { return window.title == QString::fromUtf8("This page no longer exists. — Vellumo"); });
  EXPECT_EQ(screen->tabStrip()->tabs().front().title, "This page no longer exists.");

  tabs->send(TabsEvents::NewTab{});
  // The strip is read right after the event without waiting, so a new tab has to appear while the
  // event is being sent.
  EXPECT_EQ(screen->tabStrip()->tabs().back().title, "New Tab");
  EXPECT_EQ(window.title, "Vellumo");
}

TEST_F(WorkspaceShellScreenTest, EachPaneOfASplitHasItsOwnCloseAndOnlyTheEndsTheToggles) {
  build();
  const Page a = makePage("Alpha"), b = makePage("Beta"), c = makePage("Gamma");
  open(a);
  split(b);
  split(c);
  waitForRecords();
  ASSERT_EQ(activeTab().panes().size(), 3u);
  // The tab is named after the active pane, which is the one split off last, and "+2" counts the
  // other two panes.
  EXPECT_EQ(screen->tabStrip()->tabs().front().title, "Gamma +2");

  struct Expected {
    bool sidebarToggle, inspectorToggle;
  };
  // Read from left to right: the sidebar toggle sits in the first pane and the inspector toggle in
  // the last. The middle pane has neither, so no toggle appears twice.
  const std::vector<Expected> expected = {{true, false}, {false, false}, {false, true}};
  const QStringList names = {"Alpha", "Beta", "Gamma"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    RecordingPane* pane = paneScreen(i);
    ASSERT_NE(pane, nullptr);
    const std::string id = activeTab().panes()[i].id;
    EXPECT_EQ(pane->header->findChild<QWidget*>("workspace-toggle-sidebar") != nullptr, expected[i].sidebarToggle);
    EXPECT_EQ(pane->header->findChild<QWidget*>("workspace-toggle-inspector") != nullptr,
              expected[i].inspectorToggle);
    EXPECT_NE(pane->header->findChild<QWidget*>(QString::fromStdString("workspace-pane-close-" + id)), nullptr);
    auto* line = dynamic_cast<PaneActiveLine*>(
        pane->header->findChild<QWidget*>(QString::fromStdString("workspace-pane-header-" + id)));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->active(), id == activeTab().activePaneId());
    EXPECT_EQ(line->height(), 2);
    // The spoken position counts from 1: index 1 gives "Beta, page 2 of 3 side by side".
    EXPECT_EQ(screen->paneArea()->split()->paneBox(int(i))->accessibleName(),
              QString("%1, page %2 of 3 side by side").arg(names[i]).arg(i + 1));
  }

  // The close button of the middle pane closes that pane only.
  const std::string middle = activeTab().panes()[1].id;
  auto* close = dynamic_cast<kits::TyIconButton*>(
      paneScreen(1)->header->findChild<QWidget*>(QString::fromStdString("workspace-pane-close-" + middle)));
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  settleEvents();
  ASSERT_EQ(activeTab().panes().size(), 2u);
  EXPECT_FALSE(activeTab().paneIndex(middle).has_value());
}

TEST_F(WorkspaceShellScreenTest, APressInAnInactivePaneActivatesItAndStillReachesItsContent) {
  build();
  const Page a = makePage("Alpha"), b = makePage("Beta");
  open(a);
  split(b);
  waitForRecords();
  const std::string first = activeTab().panes()[0].id;
  // Guards the premise: the pane split off last is active, so the press below lands in an inactive
  // one.
  ASSERT_NE(activeTab().activePaneId(), first);
  RecordingPane* left = paneScreen(0);
  QTest::mouseClick(left->body, Qt::LeftButton, {}, QPoint(40, 40));
  // Activation must not use up the press; the body gets it exactly once.
  EXPECT_EQ(left->presses, 1);
  settleEvents();
  EXPECT_EQ(activeTab().activePaneId(), first);
  // The same screen, told its new place in the split.
  EXPECT_EQ(paneScreen(0), left);
  auto* line = dynamic_cast<PaneActiveLine*>(
      left->header->findChild<QWidget*>(QString::fromStdString("workspace-pane-header-" + first)));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->active());

  // A single pane: a press reaches the content and sends nothing.
  tabs->send(TabsEvents::ClosePane{activeTab().panes()[1].id});
  settleEvents();
  ASSERT_EQ(activeTab().panes().size(), 1u);
  // Taken after closing the other pane has settled, so the comparison below covers just the press.
  const int before = published;
  RecordingPane* only = paneScreen(0);
  const int pressesBefore = only->presses;
  QTest::mouseClick(only->body, Qt::LeftButton, {}, QPoint(40, 40));
  settleEvents();
  EXPECT_EQ(only->presses, pressesBefore + 1);
  EXPECT_EQ(published, before);
  // With nothing to tell apart, a single pane carries no active line, and the one it had in the
  // split is gone.
  EXPECT_EQ(only->header->findChild<QWidget*>(QString::fromStdString("workspace-pane-header-" + first)), nullptr);
}

TEST_F(WorkspaceShellScreenTest, APaneKeepsItsScreenWhileOnlyTheBlockToRevealChanges) {
  build();
  const Page a = makePage("Alpha"), b = makePage("Beta");
  tabs->send(TabsEvents::OpenRoute{TabRoute::page(a.uid, "b1")});
  settleEvents();
  ASSERT_EQ(builds, 1);
  // A QPointer turns null when its object is destroyed, which the end of the test relies on.
  QPointer<RecordingPane> first = paneScreen(0);

  // The page is the same and the block moves from "b1" to "b2", so the existing screen is updated
  // and `builds` stays at 1.
  tabs->send(TabsEvents::OpenRoute{TabRoute::page(a.uid, "b2"), false, true, true});
  settleEvents();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(paneScreen(0), first.data());
  ASSERT_FALSE(first->updates.empty());
  EXPECT_EQ(first->updates.back().blockUid(), "b2");

  tabs->send(TabsEvents::OpenRoute{TabRoute::page(b.uid), false, true, true});
  settleEvents();
  EXPECT_EQ(builds, 2);
  EXPECT_NE(paneScreen(0), first.data());
  // Objects released with deleteLater can survive ordinary event processing in a test, so their
  // deletion is forced before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(paneScreen(0)->route, TabRoute::page(b.uid));
}

// Every save of a shown page's blocks moves its record's times; nothing the
// screen shows depends on them, so it is not built again for them.
TEST_F(WorkspaceShellScreenTest, ASaveThatOnlyMovesTheShownPagesTimesBuildsNothingAgain) {
  build();
  const Page plans = makePage("Plans");
  open(plans);
  waitForRecords();
  // The first title arrives late and applies a toolbar of its own. Waiting for it and settling
  // keeps that work out of the count taken next.
  waitUntil([this] { return window.title == "Plans — Vellumo"; });
  settleEvents();
  const int toolbars = paneScreen(0)->toolbars;
  const auto editedAt = [this, &plans] { return tabs->state().pages.at(plans.uid)->editedAt; };
  const auto before = editedAt();

  sql("UPDATE pages SET edited_at = edited_at + 5000, updated_at = updated_at + 5000, hlc = 'moved' WHERE uid = ?",
      {plans.uid});
  // Waiting until the new time has reached the tab state makes the next check meaningful. Without
  // it, an unchanged count could just mean that the update had not arrived.
  waitUntil([&] { return editedAt() != before; });
  settleEvents();
  EXPECT_EQ(paneScreen(0)->toolbars, toolbars);

  // A change it shows still builds it again.
  sql("UPDATE pages SET title = 'Plans for May' WHERE uid = ?", {plans.uid});
  waitUntil([this] { return window.title == "Plans for May — Vellumo"; });
  EXPECT_EQ(screen->tabStrip()->tabs().front().title, "Plans for May");
  EXPECT_GT(paneScreen(0)->toolbars, toolbars);
}

// Going back to a tab shown a moment ago brings its screen back as it was;
// the screens of closed tabs and of tabs left long ago go.
TEST_F(WorkspaceShellScreenTest, TheScreensOfRecentTabsStayBuiltBehindTheActiveOne) {
  build();
  std::vector<Page> opened;
  // One page more than the limit, so opening them all pushes out exactly one screen.
  for (std::size_t i = 0; i < WorkspacePaneArea::kKeptTabs + 1; ++i) opened.push_back(makePage("Page " + std::to_string(i)));
  open(opened[0]);
  settleEvents();
  const std::string firstTab = activeTab().id();
  QPointer<RecordingPane> first = paneScreen(0);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->active);

  tabs->send(TabsEvents::OpenRoute{TabRoute::page(opened[1].uid), true});
  settleEvents();
  QPointer<RecordingPane> second = paneScreen(0);
  ASSERT_NE(second.data(), first.data());
  EXPECT_TRUE(second->active);
  EXPECT_FALSE(first->active);  // behind, its page no longer takes the menus' commands
  EXPECT_FALSE(first->isVisible());

  const int built = builds;
  tabs->send(TabsEvents::ActivateTab{firstTab});
  settleEvents();
  // Flushes pending deletions first, so the screen found below is one that was really kept and not
  // one still waiting to be destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(builds, built);
  EXPECT_EQ(paneScreen(0), first.data());
  EXPECT_TRUE(first->active);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->active);

  // One more tab than are kept, each shown once: the first one left goes.
  for (std::size_t i = 2; i < opened.size(); ++i) {
    tabs->send(TabsEvents::OpenRoute{TabRoute::page(opened[i].uid), true});
    settleEvents();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The last showing decides, not the order of opening. If kKeptTabs were 3, four screens would
  // have been built. The first tab was shown again after the second, so the second is the one left
  // longest ago and goes.
  EXPECT_TRUE(second.isNull());
  ASSERT_FALSE(first.isNull());
  // Closing a tab drops its screen even though it is still among the recent ones.
  tabs->send(TabsEvents::CloseTab{firstTab});
  settleEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
}

TEST_F(WorkspaceShellScreenTest, EditorsOfPagesNoPaneShowsAreClosed) {
  build();
  const Page a = makePage("Alpha"), b = makePage("Beta");
  body(a, {"kept"});
  body(b, {"closed"});
  open(a);
  tabs->send(TabsEvents::OpenRoute{TabRoute::page(b.uid), true});
  // RecordingPane opens no editor by itself, so the test opens both through the cache that the
  // screen was given.
  awaitTask(cache->open(a.uid));
  awaitTask(cache->open(b.uid));
  ASSERT_TRUE(cache->hasLoadedEditor(b.uid));

  const std::string second = tabs->state().tabs.back().id();
  tabs->send(TabsEvents::CloseTab{second});
  // The editor closes some time after the tab does, hence the wait. The page still on show keeps
  // its editor, so not everything in the cache is closed.
  waitUntil([&] { return !cache->hasLoadedEditor(b.uid); });
  EXPECT_TRUE(cache->hasLoadedEditor(a.uid));
}

TEST_F(WorkspaceShellScreenTest, TheTogglesFollowTheLayoutAndChangeIt) {
  build();
  // Finds the button anew on each call, because a layout change may rebuild the header and a
  // stored pointer could then be stale. It also lets the lambda be written before a page is open.
  const auto toggle = [this](const char* key) {
    return dynamic_cast<kits::TyIconButton*>(paneScreen(0)->findChild<QWidget*>(key));
  };
  const Page a = makePage("Alpha");
  open(a);
  settleEvents();
  struct Case {
    const char* key;
    QString shownTip, hiddenTip;
    std::function<bool()> visible;
  };
  const std::vector<Case> cases = {
      {"workspace-toggle-sidebar", "Hide Sidebar", "Show Sidebar", [this] { return layout.layout().sidebarVisible; }},
      {"workspace-toggle-inspector", "Hide Panel", "Show Panel", [this] { return layout.layout().inspectorVisible; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_NE(toggle(c.key), nullptr);
    EXPECT_EQ(toggle(c.key)->tooltip(), c.shownTip);
    QTest::mouseClick(toggle(c.key), Qt::LeftButton);
    settleEvents();
    EXPECT_FALSE(c.visible());
    EXPECT_EQ(toggle(c.key)->tooltip(), c.hiddenTip);
    // The second click undoes the first, so each case leaves the layout as it found it for the
    // next one.
    QTest::mouseClick(toggle(c.key), Qt::LeftButton);
    settleEvents();
    EXPECT_TRUE(c.visible());
  }
}

}  // namespace
}  // namespace vellumo
