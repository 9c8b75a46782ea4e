// WorkspaceFixture: the workspace's state holders over in-memory stores and
// a fake window, and the application's commands recorded by name, for the
// tests of the commands, the shortcuts and the menus.
#pragma once

#include <gtest/gtest.h>

#include "fake_main_window.h"
#include "shell/desktop_layout_controller.h"
#include "shell/window_close_guard.h"
#include "shell/window_prefs_store.h"
#include "shell/workspace_actions.h"
#include "tabs_world.h"

namespace vellumo::testing {

// TabsWorld is a base, so its store, clock, tabs and navigator are built before the members below
// that take references to them. Among the members the order counts too: layout needs windowPrefs
// and timers, and closeGuard needs window.
struct WorkspaceFixture : ::testing::Test, TabsWorld {
  WindowPrefsStore windowPrefs{prefs};
  ManualTimerSource timers{clock};
  DesktopLayoutController layout{DesktopLayout{}, windowPrefs, timers};
  FakeMainWindow window;
  WindowCloseGuard closeGuard{window};
  AppCommands app;
  std::vector<std::string> ran;  // names of the application commands run
  bool locked = false;
  bool signedIn = true;
  std::optional<FocusedEditor> editor;
  std::vector<EditorMenuIntent> editorIntents;

  WorkspaceFixture() {
    // Makes a command that only records its name. The closures keep a pointer to this fixture,
    // which therefore has to outlive them.
    const auto named = [this](const char* name) { return [this, name] { ran.push_back(name); }; };
    // The same for commands that take a page: newSubpage on page p is recorded as "newSubpage p".
    const auto onPage = [this](const char* name) {
      return [this, name](const Page& page) { ran.push_back(std::string(name) + " " + page.uid); };
    };
    app.about = named("about");
    app.settings = named("settings");
    app.openSearch = named("search");
    app.newPage = named("newPage");
    app.guide = named("guide");
    app.keyboardShortcuts = named("keyboardShortcuts");
    app.community = named("community");
    app.reportProblem = named("reportProblem");
    app.showTechnicalLog = named("showTechnicalLog");
    app.backup = named("backup");
    app.restore = named("restore");
    app.exportAll = named("exportAll");
    app.releaseNotes = named("releaseNotes");
    app.credits = named("credits");
    app.syncNow = named("syncNow");
    // Without a parent the collection is recorded under "root".
    app.newCollection = [this](const std::optional<Page>& parent) {
      ran.push_back("newCollection " + (parent ? parent->uid : std::string("root")));
    };
    app.newSubpage = onPage("newSubpage");
    app.togglePin = onPage("togglePin");
    app.moveTo = onPage("moveTo");
    app.duplicate = onPage("duplicate");
    app.copyLink = onPage("copyLink");
    app.archive = onPage("archive");
    app.restoreArchived = onPage("restoreArchived");
    app.moveToTrash = onPage("moveToTrash");
    app.exportPage = onPage("exportPage");
    // Loads from the empty store, so that each test begins with one new tab.
    tabs.send(TabsEvents::LoadTabs{});
  }

  void focusEditor(FocusedEditor focused) {
    // Overwrites any send function the caller set, so the intents always end up in editorIntents.
    focused.send = [this](const EditorMenuIntent& intent) { editorIntents.push_back(intent); };
    editor = std::move(focused);
  }

  // Builds the actions from the state of this moment. The lock and sign-in flags are put into the
  // context here, so a test that changes them calls this again.
  WorkspaceActions actions(bool currentHasOpenEditor = false) {
    WorkspaceContext context{tabs.state(), tabs, layout, closeGuard, window, navigator, app};
    context.locked = locked;
    context.signedIn = signedIn;
    // Points into the fixture's own member, which stays in place after this call returns.
    context.focusedEditor = editor ? &*editor : nullptr;
    context.currentHasOpenEditor = currentHasOpenEditor;
    return WorkspaceActions::build(context);
  }

  void show(const Page& page) {
    // Stored before the route is opened, because the route carries only the uid and the page
    // itself is looked up in the records.
    records.pages[page.uid] = page;
    tabs.send(TabsEvents::OpenRoute{page.isCollection() ? TabRoute::collection(page.uid) : TabRoute::page(page.uid)});
  }
};

}  // namespace vellumo::testing
