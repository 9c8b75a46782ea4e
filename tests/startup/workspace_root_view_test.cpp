// The workspace as the app root shows it: the real container and
// registration modules over a temporary data folder, the start-up gate,
// the stored tabs and layout, the sidebar over the real tree.
#include "startup/ui/workspace_root_view.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QtTest/QTest>

#include "diagnostics/app_folders.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/workspace/ui/ty_side_panel_layout.h"
#include "kits/tessary/workspace/ui/ty_tab_strip.h"
#include "pages/sidebar_tree_controller.h"
#include "pages/toc_open_pages.h"
#include "pages/ui/page_pane.h"
#include "pages/ui/page_screen.h"
#include "pages/ui/sidebar_view.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "shell/tabs_controller.h"
#include "shell/tabs_prefs.h"
#include "shell/ui/workspace_shell_screen.h"
#include "startup/service_registry.h"
#include "startup/startup_gate.h"
#include "startup/startup_gate_steps.h"
#include "startup/ui/start_phase_screens.h"
#include "startup/ui_services/notice.h"
#include "startup/workspace_root_state.h"
#include "store/pages/create_page.h"
#include "support/await_task.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// The program's toasts stand in for nothing here: the notices are counted.
class CountingNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString&, NoticeKind, NoticeAction) override { return ++pushed; }
  int pushed = 0;
};

class WorkspaceRootViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellumo-test-bus"); }

  void SetUp() override {
    platform.notices = [notices = notices] { return notices; };
    ServiceRegistry::registerModuleUi(services, platform);
    auto state = std::make_shared<StartupGateState>();
    StartupGate gate(startupGateSteps(services));
    awaitTask(gate.prepare(state));
    ASSERT_EQ(state->phase, StartPhase::ready);
    // The maintenance and snapshot it started must not write under the test.
    awaitTask(gate.settled());
  }
  void TearDown() override {
    // A tab save still being written would resume after its store is gone.
    if (shownRoot) waitUntil([&] { return !shownRoot->state().tabs().saving(); });
    delete window;
    screens.reset();
    services.clear();
  }

  WorkspaceRootView* showWorkspace() {
    window = new QMainWindow;
    window->resize(1300, 800);
    screens = std::make_shared<StartPhaseScreens>(services, StartPhaseScreens::Hooks{});
    auto* root = dynamic_cast<WorkspaceRootView*>(screens->workspaceScreen(window));
    shownRoot = root;
    window->setCentralWidget(root);
    window->show();
    waitUntil([&] { return root->shell() && root->state().tabs().state().loaded; });
    return root;
  }
  void waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents();
    ASSERT_TRUE(done());
  }
  Page create(const std::string& title) { return awaitTask(services.get<CreatePage>()->call(std::nullopt, title)); }

  testing::TempFolder temp;
  ChannelMessenger messenger;
  ServiceRegistry::Platform platform{std::make_shared<AppFolders>(temp / "data"),
                                     std::make_shared<QSettingsPreferences>(QString::fromStdString((temp / "prefs.ini").string())),
                                     &SystemClock::instance(),
                                     &QtTimerSource::instance(),
                                     &messenger,
                                     &DeepLinkSource::instance(),
                                     SystemLanguages{}};
  std::shared_ptr<CountingNotices> notices = std::make_shared<CountingNotices>();
  ServiceLocator services;
  std::shared_ptr<StartPhaseScreens> screens;
  QMainWindow* window = nullptr;
  WorkspaceRootView* shownRoot = nullptr;
};

TEST_F(WorkspaceRootViewTest, TheStoredSplitComesBackWithTheSidebarTreeAndTheWindowTitle) {
  const Page plans = create("Plans");
  const Page notes = create("Notes");
  TabsSnapshot stored;
  stored.tabs = {{"t1", TabRoute::page(notes.uid)}};
  stored.activeTabId = "t1";
  stored.splits["t1"] = SplitLayout{{{"p1", TabRoute::page(plans.uid)}, {"p2", TabRoute::page(notes.uid)}}, 1, {}};
  awaitTask(TabsPrefs::write(*services.get<PreferenceStore>(), stored));

  WorkspaceRootView* root = showWorkspace();
  WorkspaceShellScreen* shell = root->shell();
  const TabsState& tabs = root->state().tabs().state();
  ASSERT_EQ(tabs.tabs.size(), 1u);
  EXPECT_EQ(tabs.tabs.front().panes().size(), 2u);
  waitUntil([&] { return window->windowTitle() == "Notes — Vellumo"; });
  EXPECT_EQ(shell->tabStrip()->tabs().front().title, "Notes +1");

  // The left column is the sidebar, whose tree lists both pages.
  auto* sidebar = shell->findChild<QWidget*>("workspace-sidebar");
  ASSERT_NE(dynamic_cast<SidebarView*>(sidebar), nullptr);
  EXPECT_TRUE(shell->columns()->isAncestorOf(sidebar));
  waitUntil([&] { return root->state().sidebar().state().rows->size() >= 2; });

  // A page opened from outside the tab strip names the window.
  const Page third = create("Third");
  awaitTask(root->state().navigator().open(third.uid, true));
  waitUntil([&] { return window->windowTitle() == "Third — Vellumo"; });
}

TEST_F(WorkspaceRootViewTest, AFirstStartShowsOneNewTabAndTheStoredLayout) {
  awaitTask(services.get<PreferenceStore>()->write("desktop_sidebar_width", "300"));
  WorkspaceRootView* root = showWorkspace();
  const TabsState& tabs = root->state().tabs().state();
  ASSERT_EQ(tabs.tabs.size(), 1u);
  EXPECT_EQ(tabs.tabs.front().currentRoute(), TabRoute::newTab());
  EXPECT_EQ(window->windowTitle(), "Vellumo");
  EXPECT_EQ(root->shell()->columns()->params().sidebarWidth, 300);
}


// The tree's own controls reach the page actions of the window: the add
// button makes a subpage and opens its parent in the tree, and a row menu's
// action tells the user what it did (its notice carries the undo).
TEST_F(WorkspaceRootViewTest, TheTreeRowsAddSubpagesAndTheirMenusShowNotices) {
  const Page plans = create("Plans");
  WorkspaceRootView* root = showWorkspace();
  SidebarTreeController& sidebar = root->state().sidebar();
  waitUntil([&] { return sidebar.state().rows->size() == 1; });
  auto* tree = dynamic_cast<kits::TyTreeView*>(root->findChild<QWidget*>("sidebar-tree"));
  ASSERT_NE(tree, nullptr);
  waitUntil([&] { return tree->rows().rows.size() == 1; });
  ASSERT_EQ(tree->rows().rows.size(), 1u);

  tree->setFocus();
  tree->moveFocusTo(0);
  const QString addKey = "sidebar-add-" + QString::fromStdString(plans.uid);
  waitUntil([&] { return root->findChild<QWidget*>(addKey) != nullptr; });
  ASSERT_NE(root->findChild<QWidget*>(addKey), nullptr);
  QTest::mouseClick(root->findChild<QWidget*>(addKey), Qt::LeftButton);
  waitUntil([&] { return sidebar.state().expanded.contains(plans.uid); });
  waitUntil([&] { return tree->rows().rows.size() == 2; });
  const auto& rows = *sidebar.state().rows;
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const PageTreeItem& row) { return row.page.parentUid == plans.uid; }),
            1);

  const int before = notices->pushed;
  tree->setFocus();
  tree->moveFocusTo(0);
  QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
  kits::TyMenuPopup* menu = nullptr;
  const auto openMenu = [&] {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (auto* popup = dynamic_cast<kits::TyMenuPopup*>(w)) return popup;
    }
    return static_cast<kits::TyMenuPopup*>(nullptr);
  };
  waitUntil([&] { return (menu = openMenu()) != nullptr; });
  ASSERT_NE(menu, nullptr);
  int trashRow = -1;
  for (int i = 0; i < menu->rowCount(); ++i) {
    if (menu->row(i)->label() == "Move to Trash") trashRow = i;
  }
  ASSERT_GE(trashRow, 0);
  menu->activate(trashRow);
  waitUntil([&] { return notices->pushed > before; });
  waitUntil([&] { return sidebar.state().trashCount == 1; });
}

TEST_F(WorkspaceRootViewTest, ThePageHeadersMenuShowsAndHidesTheTableOfContents) {
  const Page plans = create("Outline");
  WorkspaceRootView* root = showWorkspace();
  awaitTask(root->state().navigator().open(plans.uid, true));
  PagePane* pane = nullptr;
  waitUntil([&] {
    pane = root->findChild<PagePane*>();
    return pane && pane->screen() && pane->findChild<QWidget*>("page-actions");
  });
  const bool shownBefore = TocOpenPages::shared().contains(plans.uid);
  const auto chooseContents = [&] {
    QTest::mouseClick(pane->findChild<QWidget*>("page-actions"), Qt::LeftButton);
    // The menu that opened: the visible one holding the item.
    kits::TyMenuPopup* menu = nullptr;
    int row = -1;
    waitUntil([&] {
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* popup = dynamic_cast<kits::TyMenuPopup*>(widget);  // the class has no meta-object of its own
        if (!popup || !popup->isVisible()) continue;
        for (int i = 0; i < popup->rowCount(); ++i) {
          if (popup->row(i) && popup->row(i)->label() == "Table of contents") {
            menu = popup;
            row = i;
          }
        }
      }
      return menu != nullptr;
    });
    ASSERT_NE(menu, nullptr);
    const QPointer<kits::TyMenuPopup> closing = menu;
    menu->activate(row);
    waitUntil([&] { return !closing || !closing->isVisible(); });
  };
  chooseContents();
  waitUntil([&] { return (pane->screen()->tableOfContents() != nullptr) != shownBefore; });
  const auto stored = awaitTask(services.get<PreferenceStore>()->read(TocOpenPages::kKey));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->find(plans.uid) != std::string::npos, !shownBefore);
  chooseContents();
  waitUntil([&] { return (pane->screen()->tableOfContents() != nullptr) == shownBefore; });
}

}  // namespace
}  // namespace vellumo
