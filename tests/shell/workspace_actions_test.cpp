/*
 * Checks which commands WorkspaceActions offers in a given state of tabs, page, zoom, sign-in and
 * lock, and that running them reaches the tabs, the layout, the window or the recorded application
 * commands. An empty command means it is not available. The actions reflect the state at the time
 * they are built, so the tests call actions() again after a change.
 */
#include "shell/workspace_actions.h"

#include "workspace_fixture.h"

namespace vellumo {
namespace {

using namespace TabsEvents;
using testing::FakePageRecords;

struct ActionsTest : testing::WorkspaceFixture {};

// Which of the commands that depend on the state have a handler.
std::vector<std::string> available(const WorkspaceActions& a) {
  std::vector<std::string> names;
  // The order here is the order of the names returned, and the expected lists below have to follow
  // it. The pointers lead into the argument, so they are used only within this call.
  const std::vector<std::pair<const char*, const Command*>> optional = {
      {"zoomIn", &a.zoomIn},
      {"zoomOut", &a.zoomOut},
      {"resetZoom", &a.resetZoom},
      {"newSubpage", &a.newSubpage},
      {"reopenClosedTab", &a.reopenClosedTab},
      {"nextTab", &a.nextTab},
      {"previousTab", &a.previousTab},
      {"focusNextPane", &a.focusNextPane},
      {"focusPreviousPane", &a.focusPreviousPane},
      {"exportPage", &a.exportPage},
      {"syncNow", &a.syncNow},
      {"page.togglePin", &a.page.togglePin},
      {"page.moveTo", &a.page.moveTo},
      {"page.duplicate", &a.page.duplicate},
      {"page.copyLink", &a.page.copyLink},
      {"page.openLocalMap", &a.page.openLocalMap},
      {"page.toggleArchive", &a.page.toggleArchive},
      {"page.moveToTrash", &a.page.moveToTrash},
  };
  for (const auto& [name, command] : optional) {
    if (*command) names.push_back(name);
  }
  return names;
}

// Same order as the page entries in available, which stand last there; that is why join can simply
// append this list to the others.
const std::vector<std::string> kPageMenu = {"page.togglePin", "page.moveTo", "page.duplicate", "page.copyLink",
                                            "page.openLocalMap", "page.toggleArchive", "page.moveToTrash"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ActionsTest, AvailabilityFollowsTheState) {
  // At zoom 1.0 there is nothing to reset, and a lone tab has no next or previous one.
  EXPECT_EQ(available(actions()), (std::vector<std::string>{"zoomIn", "zoomOut", "syncNow"}))
      << "one new tab, zoom 1.0, signed in";

  // The page takes the place of the lone new tab, so the commands for switching tabs stay absent.
  show(FakePageRecords::page("p"));
  EXPECT_EQ(available(actions()), join({"zoomIn", "zoomOut", "newSubpage", "syncNow"}, kPageMenu));
  EXPECT_EQ(available(actions(true)), join({"zoomIn", "zoomOut", "newSubpage", "exportPage", "syncNow"}, kPageMenu));

  show(FakePageRecords::page("c", "", PageKind::collection));
  EXPECT_EQ(available(actions()), join({"zoomIn", "zoomOut", "syncNow"}, kPageMenu))
      << "a collection allows everything but a subpage";

  Page entry = FakePageRecords::page("e");
  // Belonging to a collection is what makes this page an entry and takes moveTo away.
  entry.collectionUid = "c";
  show(entry);
  const auto entryActions = available(actions());
  EXPECT_EQ(std::count(entryActions.begin(), entryActions.end(), "page.moveTo"), 0) << "entries do not move";

  Page trashed = FakePageRecords::page("t");
  trashed.trashedAt = Page::Time(std::chrono::milliseconds(5));
  trashed.favoriteKey = "a0";
  show(trashed);
  // The pin state is still read from the favorite key, although no page command is offered for a
  // page in the trash.
  const WorkspaceActions inTrash = actions();
  EXPECT_TRUE(inTrash.page.isPinned);
  EXPECT_EQ(available(inTrash), (std::vector<std::string>{"zoomIn", "zoomOut", "syncNow"}));

  // The trash opens in a second tab, so nextTab and previousTab appear.
  tabs.send(OpenRoute{TabRoute::trash()});
  EXPECT_EQ(available(actions()), (std::vector<std::string>{"zoomIn", "zoomOut", "nextTab", "previousTab", "syncNow"}))
      << "the trash has no current item";

  // Closing that tab leaves one tab again and gives reopenClosedTab something to bring back.
  tabs.send(CloseTab{});
  signedIn = false;
  // 1.6 is the upper zoom limit, so zoomIn is gone; being signed out removes syncNow.
  layout.setTextZoom(1.6);
  EXPECT_EQ(available(actions()), (std::vector<std::string>{"zoomOut", "resetZoom", "reopenClosedTab"}));
  // At the lower limit zoomOut is gone instead, which moves resetZoom up to second place.
  layout.setTextZoom(0.8);
  EXPECT_EQ(available(actions())[0], "zoomIn");
  EXPECT_EQ(available(actions())[1], "resetZoom");
}

TEST_F(ActionsTest, CommandsReachTheirTargets) {
  Page page = FakePageRecords::page("p");
  // An archive time makes toggleArchive run restoreArchived instead of archive.
  page.archivedAt = Page::Time(std::chrono::milliseconds(1));
  show(page);
  tabs.send(OpenInSplit{TabRoute::page("q")});
  records.pages["q"] = FakePageRecords::page("q");

  WorkspaceActions a = actions();
  EXPECT_FALSE(a.focusNextPane) << "the new pane on the right has the focus";
  ASSERT_TRUE(a.focusPreviousPane);
  a.focusPreviousPane();
  EXPECT_EQ(tabs.state().activeTab()->activePaneIndex(), 0u);

  // Built again because the focus moved to the left pane, so the page commands now act on p.
  a = actions();
  EXPECT_TRUE(a.page.isArchived);
  a.page.toggleArchive();
  a.newCollection();
  a.newSubpage();
  a.search();
  a.page.openLocalMap();
  // The local map is missing from this list because it goes to the tabs as a route, not to an
  // application command.
  EXPECT_EQ(ran, (std::vector<std::string>{"restoreArchived p", "newCollection p", "newSubpage p", "search"}));
  EXPECT_EQ(tabs.state().activeTab()->currentRoute(), TabRoute::map("p"));

  a = actions();
  a.openTrash();
  EXPECT_EQ(tabs.state().activeTab()->currentRoute(), TabRoute::trash());
  a.newTab();
  // The split tab with p and q, the map, the trash and the new tab make four.
  EXPECT_EQ(tabs.state().tabs.size(), 4u);
  actions().closeTab();
  EXPECT_EQ(tabs.state().tabs.size(), 3u);
  actions().toggleSidebar();
  EXPECT_FALSE(layout.layout().sidebarVisible);
  actions().toggleFullScreen();
  EXPECT_TRUE(window.fullScreen);

  a = actions();
  a.quit();
  EXPECT_EQ(window.closes, 1) << "no guard refuses";

  locked = true;
  ran.clear();
  // The command can still be called while locked; it just must not reach the application.
  actions().search();
  EXPECT_TRUE(ran.empty()) << "the palette does not open while locked";
}

TEST_F(ActionsTest, TheLockedSubsetOnlyQuitsAndClosesTheWindow) {
  Page page = FakePageRecords::page("p");
  // A pinned page and a focused editor give the subset something to drop, so the false and empty
  // values below mean more than a default.
  page.favoriteKey = "a0";
  show(page);
  focusEditor({.takesCommands = true});
  const WorkspaceActions subset = actions().lockedSubset();
  EXPECT_TRUE(subset.quit);
  EXPECT_TRUE(subset.closeWindow);
  EXPECT_FALSE(subset.about || subset.settings || subset.newPage || subset.newTab || subset.search ||
               subset.toggleSidebar || subset.goToTab || subset.stepZoom);
  EXPECT_TRUE(available(subset).empty());
  EXPECT_FALSE(subset.page.isPinned);
  EXPECT_FALSE(subset.editor);
}

TEST_F(ActionsTest, EditorActionsFollowTheFocusedEditor) {
  EXPECT_FALSE(actions().editor);
  focusEditor({.takesCommands = true, .readOnly = true, .canUndo = true});
  // Copied out, since the actions it comes from are a temporary.
  auto editorActions = *actions().editor;
  // Read-only takes away editing, but canUndo is passed on as the editor reports it.
  EXPECT_FALSE(editorActions.canEdit);
  EXPECT_FALSE(editorActions.editable);
  EXPECT_TRUE(editorActions.canUndo);
  focusEditor({.takesCommands = true, .hasSelection = true});
  editorActions = *actions().editor;
  EXPECT_TRUE(editorActions.canEdit);
  editorActions.run(EditorCommand::toggleBold);
  EXPECT_EQ(editorIntents, (std::vector<EditorMenuIntent>{{EditorCommand::toggleBold, std::nullopt}}));
  // Hidden and on another tab to begin with, so showInfo has to change both.
  layout.setInspectorVisible(false);
  layout.setInspectorTab(2);
  editorActions.showInfo();
  EXPECT_EQ(layout.layout().inspectorTab, 0);
  EXPECT_TRUE(layout.layout().inspectorVisible);
}

}  // namespace
}  // namespace vellumo
