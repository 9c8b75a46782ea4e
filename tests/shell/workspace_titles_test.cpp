/*
 * Checks the static WorkspaceShell functions that turn a tab arrangement into a tab label, a
 * window title, an icon and a content key. The tests build a TabsState or TabRoute by hand and
 * compare the result with a literal, so no window or store takes part. In the table-driven tests a
 * case's name goes into the trace, which tells a failing row apart from its neighbours.
 */
#include "shell/workspace_titles.h"

#include <gtest/gtest.h>

namespace vellumo {
namespace {

using kits::FwIcons;

Page pageNamed(std::string uid, std::string title, PageKind kind = PageKind::page,
               std::optional<std::string> icon = std::nullopt) {
  Page page;
  page.uid = std::move(uid);
  page.title = std::move(title);
  page.kind = kind;
  page.icon = std::move(icon);
  return page;
}

// One tab showing `route`, with the given watched records.
TabsState showing(const TabRoute& route, std::map<std::string, std::optional<Page>> pages = {}) {
  TabsState state;
  state.loaded = true;
  state.tabs.push_back(WorkspaceTab::single("t1", route));
  // Has to repeat the id of the tab pushed above, since windowTitle gets the state alone and needs
  // this id to find the active tab.
  state.activeTabId = "t1";
  state.pages = std::move(pages);
  return state;
}

struct WorkspaceTitlesTest : ::testing::Test {
  ShellTexts texts = ShellTexts::load(Locale{"en", {}});
};

TEST_F(WorkspaceTitlesTest, TabAndWindowTitlesFollowTheRouteAndItsRecord) {
  struct Case {
    const char* name;
    TabsState tabs;
    QString tab, window;
  };
  const std::string a(32, 'a');
  // A record has three conditions here: no entry in the map means not delivered yet and gives an
  // empty label, an entry holding nullopt means deleted, and a Page gives its title. A title of
  // blanks counts as missing, so " \t " becomes "Untitled". An empty label or a new tab leaves the
  // bare program name in the window title.
  const std::vector<Case> cases = {
      {"a page", showing(TabRoute::page(a), {{a, pageNamed(a, "Plans")}}), "Plans", "Plans — Vellumo"},
      {"record not delivered yet", showing(TabRoute::page(a)), "", "Vellumo"},
      {"deleted page", showing(TabRoute::page(a), {{a, std::nullopt}}), "This page no longer exists.",
       "This page no longer exists. — Vellumo"},
      {"blank title", showing(TabRoute::page(a), {{a, pageNamed(a, " \t ")}}), "Untitled", "Untitled — Vellumo"},
      {"collection", showing(TabRoute::collection(a, "v1"), {{a, pageNamed(a, "Books", PageKind::collection)}}),
       "Books", "Books — Vellumo"},
      {"new tab", showing(TabRoute::newTab()), "New Tab", "Vellumo"},
      {"trash", showing(TabRoute::trash()), "Trash", "Trash — Vellumo"},
      {"archive", showing(TabRoute::archive()), "Archived", "Archived — Vellumo"},
      {"recent", showing(TabRoute::recent()), "Recent pages", "Recent pages — Vellumo"},
      {"whole map", showing(TabRoute::map()), "Map", "Map — Vellumo"},
      {"map of a page", showing(TabRoute::map(a, 2), {{a, pageNamed(a, "")}}), "Connections of Untitled",
       "Connections of Untitled — Vellumo"},
      {"map of a deleted page", showing(TabRoute::map(a), {{a, std::nullopt}}), "Map", "Map — Vellumo"},
      {"no tabs", TabsState{}, "", "Vellumo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "no tabs" row has no front element to label, and front() on an empty vector is
    // undefined, so that row checks the window title alone.
    if (!c.tabs.tabs.empty()) {
      EXPECT_EQ(WorkspaceShell::tabLabel(c.tabs.tabs.front(), c.tabs, texts), c.tab);
    }
    EXPECT_EQ(WorkspaceShell::windowTitle(c.tabs, texts), c.window);
  }
}

TEST_F(WorkspaceTitlesTest, ASplitTabIsNamedByItsActivePaneWithTheCountOfTheOthers) {
  const std::string a(32, 'a'), b(32, 'b'), c(32, 'c');
  SplitLayout split;
  split.panes = {{"p1", TabRoute::page(a)}, {"p2", TabRoute::page(b)}, {"p3", TabRoute::page(c)}};
  // An index into panes, not a pane id: 1 picks p2, whose page is Beta. Three panes less the
  // active one give the "+2" of the label, which the window title leaves out.
  split.active = 1;
  TabsState tabs;
  tabs.loaded = true;
  tabs.tabs.push_back(WorkspaceTab::fromSplit("t1", split));
  tabs.activeTabId = "t1";
  tabs.pages = {{a, pageNamed(a, "Alpha")}, {b, pageNamed(b, "Beta")}, {c, pageNamed(c, "Gamma")}};
  EXPECT_EQ(WorkspaceShell::tabLabel(tabs.tabs.front(), tabs, texts), "Beta +2");
  EXPECT_EQ(WorkspaceShell::windowTitle(tabs, texts), "Beta — Vellumo");
  // The uids come from the whole split, inactive panes included.
  EXPECT_EQ(WorkspaceShell::shownUids(tabs), (std::set<std::string>{a, b, c}));
}

TEST_F(WorkspaceTitlesTest, TabIconsUseThePagesOwnKitIconElseOneByKind) {
  const std::string a(32, 'a');
  struct Case {
    const char* name;
    TabRoute route;
    std::map<std::string, std::optional<Page>> pages;
    FwIcons icon;
  };
  // An icon text wins only if it has the "fw:" form and names a known icon. Otherwise the record's
  // kind decides, and without a record the route's type does. So a page route whose record is a
  // collection gets the collection icon.
  const std::vector<Case> cases = {
      {"own kit icon", TabRoute::page(a), {{a, pageNamed(a, "P", PageKind::page, "fw:graph")}}, FwIcons::graph},
      {"emoji falls back", TabRoute::page(a), {{a, pageNamed(a, "P", PageKind::page, "emoji:🌱")}},
       FwIcons::fileText},
      {"unknown kit name", TabRoute::page(a), {{a, pageNamed(a, "P", PageKind::page, "fw:noSuchIcon")}},
       FwIcons::fileText},
      {"collection record", TabRoute::page(a), {{a, pageNamed(a, "C", PageKind::collection)}}, FwIcons::collection},
      {"collection route before its record", TabRoute::collection(a), {}, FwIcons::collection},
      {"page route before its record", TabRoute::page(a), {}, FwIcons::fileText},
      {"recent", TabRoute::recent(), {}, FwIcons::clock},
      {"archive", TabRoute::archive(), {}, FwIcons::archive},
      {"trash", TabRoute::trash(), {}, FwIcons::trashCan},
      {"map", TabRoute::map(), {}, FwIcons::graph},
      {"new tab", TabRoute::newTab(), {}, FwIcons::plusSquare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkspaceShell::routeIcon(c.route, showing(c.route, c.pages)), c.icon);
  }
}

TEST_F(WorkspaceTitlesTest, TheContentKeyIgnoresWhatOnlyMattersWhenOpening) {
  const std::string a(32, 'a'), b(32, 'b');
  struct Case {
    const char* name;
    TabRoute first, second;
    bool same;
  };
  // Rows marked true differ in a block, text range, view or map depth, which leave the key alone.
  // Rows marked false differ in the route's type or its uid.
  const std::vector<Case> cases = {
      {"block to reveal", TabRoute::page(a, "b1"), TabRoute::page(a, "b2", TextRange{1, 3}, true), true},
      {"collection view", TabRoute::collection(a, "v1"), TabRoute::collection(a, "v2"), true},
      {"map depth", TabRoute::map(a, 1), TabRoute::map(a, 2), true},
      {"another page", TabRoute::page(a), TabRoute::page(b), false},
      {"page and collection", TabRoute::page(a), TabRoute::collection(a), false},
      {"map centre", TabRoute::map(a), TabRoute::map(b), false},
      {"map and whole map", TabRoute::map(a), TabRoute::map(), false},
      {"trash and archive", TabRoute::trash(), TabRoute::archive(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkspaceShell::contentKey(c.first) == WorkspaceShell::contentKey(c.second), c.same);
  }
  // Pins the exact text of the key: the type, then the uid if the route has one. The depth 2 given
  // to the map does not appear.
  EXPECT_EQ(WorkspaceShell::contentKey(TabRoute::trash()), "content-{type: trash}");
  EXPECT_EQ(WorkspaceShell::contentKey(TabRoute::map(a, 2)), QString::fromStdString("content-{type: map, uid: " + a + "}"));
}

}  // namespace
}  // namespace vellumo
