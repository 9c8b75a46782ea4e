// The workspace as the app root shows it: the real container and
// registration modules over a temporary data folder, the start-up gate,
// the stored tabs and layout, the sidebar over the real tree.
#include "startup/ui/workspace_root_view.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QtTest/QTest>

#include "collections/screen/ui/new_collection_dialog.h"
#include "log/app_folders.h"
#include "editor/ui/page_editor_view.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_menu_bar.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_shortcuts_dialog.h"
#include "kits/tessary/ui/ty_tooltip.h"
#include "pages/page_actions.h"
#include "kits/tessary/workspace/ui/ty_side_panel_layout.h"
#include "kits/tessary/workspace/ui/ty_tab_strip.h"
#include "pages/sidebar_tree_controller.h"
#include "pages/toc_open_pages.h"
#include "pages/ui/page_pane.h"
#include "pages/ui/page_screen.h"
#include "kits/tessary/workspace/ui/ty_sidebar.h"
#include "pages/ui/sidebar_tree.h"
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
#include "startup/database_bound_services.h"
#include "startup/service_registry.h"
#include "startup/workspace.h"
#include "startup/startup_gate.h"
#include "startup/startup_gate_steps.h"
#include "l10n/localization_scope.h"
#include "startup/kit_catalogues.h"
#include "startup/ui/app_root_view.h"
#include "startup/ui/data_tools_registration.h"
#include "startup/ui/screen_services.h"
#include "startup/ui/start_phase_screens.h"
#include "ui_services/notice.h"
#include "startup/workspace_root_state.h"
#include "store/engine/app_database.h"
#include "store/pages/create_page.h"
#include "support/await_task.h"
#include "support/fake_url_opener.h"
#include "sync/ui/sync_status_button.h"
#include "kits/tessary/ui/ty_menu_button.h"
#include "support/temp_folder.h"
#include "support/temp_platform.h"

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
    // The data tools as the program has them, without its restore.
    DataToolsRegistration::install(services, {});
    auto state = std::make_shared<StartupGateState>();
    StartupGate gate(startupGateSteps(services));
    awaitTask(gate.prepare(state));
    ASSERT_EQ(state->phase, DesktopAppStatus::ready);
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
    screens = std::make_shared<StartPhaseScreens>(ScreenServices::startPhase(services), StartPhaseScreens::Hooks{});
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
  // The workspace as the program shows it: inside the app root, over a
  // build that names a contact address and a community page.
  WorkspaceRootView* showWorkspaceInAppRoot() {
    window = new QMainWindow;
    window->resize(1300, 800);
    LocalizationScope::install(window, Locale::parse("en"), std::nullopt, false);
    provideKitTexts(window, Locale::parse("en"));
    screens = std::make_shared<StartPhaseScreens>(ScreenServices::startPhase(services), StartPhaseScreens::Hooks{});
    auto* appRoot = new AppRootView({notices, urls, {"hello@example.org", QUrl("https://example.org/community")}});
    appRoot->setWorkspaceScreen([this](QWidget* parent) { return screens->workspaceScreen(parent); });
    window->setCentralWidget(appRoot);
    appRoot->setPhase(DesktopAppStatus::ready);
    window->show();
    auto* root = dynamic_cast<WorkspaceRootView*>(appRoot->currentScreen());
    shownRoot = root;
    waitUntil([&] { return root && root->shell() && root->state().tabs().state().loaded; });
    return root;
  }
  // Every label's text of the dialog shown over the window, or none.
  QStringList shownDialogTexts() {
    QStringList texts;
    waitUntil([&] { return dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(window)->currentRoute()) != nullptr; });
    auto* dialog = dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(window)->currentRoute());
    for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
  // The row labelled `label` of the visible menu that holds it, or none
  // within the wait.
  std::pair<kits::TyMenuPopup*, int> menuRow(const QString& label) {
    std::pair<kits::TyMenuPopup*, int> found{nullptr, -1};
    QElapsedTimer timer;
    timer.start();
    while (!found.first && timer.elapsed() < 5000) {
      QCoreApplication::processEvents();
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* popup = dynamic_cast<kits::TyMenuPopup*>(widget);  // the class has no meta-object of its own
        if (!popup || !popup->isVisible()) continue;
        for (int i = 0; i < popup->rowCount(); ++i) {
          if (popup->row(i) && popup->row(i)->label() == label) found = {popup, i};
        }
      }
    }
    return found;
  }
  // Opens the menu bar's menu at `index` with a click and chooses `label`;
  // false when the item is not there or not enabled.
  bool chooseFromMenuBar(WorkspaceRootView* root, std::size_t index, const QString& label) {
    QTest::mouseClick(root->shell()->menuBar()->buttons().at(index), Qt::LeftButton);
    const auto [menu, row] = menuRow(label);
    if (!menu) return false;
    const QPointer<kits::TyMenuPopup> closing = menu;
    const bool enabled = menu->row(row)->isSelectable();
    if (enabled) {
      menu->activate(row);
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
    waitUntil([&] { return !closing || !closing->isVisible(); });
    return enabled;
  }
  // The editor of the page the active pane shows, with the focus, once
  // its page is loaded.
  PageEditorView* focusedEditorOf(WorkspaceRootView* root, const Page& page) {
    awaitTask(root->state().navigator().open(page.uid, true));
    PageEditorView* editor = nullptr;
    waitUntil([&] {
      for (auto* pane : root->findChildren<PagePane*>()) {
        if (pane->isVisible() && pane->screen()) editor = &pane->screen()->editor();
      }
      return editor != nullptr && editor->isVisible();
    });
    editor->setFocus(Qt::MouseFocusReason);
    waitUntil([&] { return editor->hasFocus(); });
    return editor;
  }

  testing::TempFolder temp;
  ChannelMessenger messenger;
  ServiceRegistry::Platform platform = testing::tempPlatform(temp, messenger);
  std::shared_ptr<CountingNotices> notices = std::make_shared<CountingNotices>();
  std::shared_ptr<testing::FakeUrlOpener> urls = std::make_shared<testing::FakeUrlOpener>();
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
  ASSERT_NE(dynamic_cast<SidebarTree*>(sidebar), nullptr);
  EXPECT_TRUE(shell->columns()->isAncestorOf(sidebar));
  waitUntil([&] { return root->state().sidebar().state().rows->size() >= 2; });

  // A page opened from outside the tab strip names the window.
  const Page third = create("Third");
  awaitTask(root->state().navigator().open(third.uid, true));
  waitUntil([&] { return window->windowTitle() == "Third — Vellumo"; });
}

// After a sign-out took this computer's data, the active tab shows a valid
// view: a page or collection that went with the data gives way to a new
// tab, any other place is shown again. The sidebar's footer holds the
// account button, signed out here.
TEST_F(WorkspaceRootViewTest, AfterTheDataLeftTheActiveTabShowsWhatIsLeft) {
  const Page page = create("Gone with the data");
  WorkspaceRootView* root = showWorkspace();
  SyncStatusButton* account = nullptr;
  for (QWidget* widget : root->shell()->findChildren<QWidget*>("sidebar-account")) {
    if (auto* button = dynamic_cast<SyncStatusButton*>(widget)) account = button;  // no meta-object of its own
  }
  ASSERT_NE(account, nullptr);
  EXPECT_TRUE(root->shell()->findChild<QWidget*>("workspace-sidebar")->isAncestorOf(account));
  EXPECT_EQ(account->button()->label(), "Sign in");

  struct Case {
    const char* name;
    TabRoute shown;
    TabRouteKind after;
  };
  const Case cases[] = {
      {"a page", TabRoute::page(page.uid), TabRouteKind::newTab},
      {"the trash", TabRoute::trash(), TabRouteKind::trash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->state().navigator().dispatchOpen(c.shown, false, false, true);
    const auto activeKind = [&] { return root->state().tabs().state().activeTab()->currentRoute().kind(); };
    waitUntil([&] { return activeKind() == c.shown.kind(); });
    const std::size_t tabs = root->state().tabs().state().tabs.size();
    root->state().reopenCurrentTab();
    waitUntil([&] { return activeKind() == c.after; });
    EXPECT_EQ(root->state().tabs().state().tabs.size(), tabs) << "in place, no tab more";
  }
}

// A workspace swap under the screens: the screens built before it hold only
// a closed workspace; once the app root builds them again, nothing reaches
// the old workspace or its database, and the new screens read the file
// through the new connection.
TEST_F(WorkspaceRootViewTest, AfterASwapTheOldWorkspaceGoesWithTheScreensThatHeldIt) {
  const Page kept = create("Kept across the swap");
  TabsSnapshot stored;
  stored.tabs = {{"t1", TabRoute::page(kept.uid)}};
  stored.activeTabId = "t1";
  awaitTask(TabsPrefs::write(*services.get<PreferenceStore>(), stored));
  showWorkspace();
  waitUntil([&] { return window->windowTitle() == "Kept across the swap — Vellumo"; });
  std::weak_ptr<Workspace> old = services.get<CurrentWorkspace>()->get();

  awaitTask(services.get<DatabaseBoundServices>()->reinitialise(DatabaseBoundServices::Reason::workspaceSwap));

  ASSERT_FALSE(old.expired()) << "the screens still hold parts of the old workspace";
  {
    std::shared_ptr<Workspace> held = old.lock();
    EXPECT_THROW(awaitTask(held->database().run([](SqlSession& s) { s.select("SELECT 1"); })),
                 DatabaseClosedError);
  }
  // The app root builds the workspace's screens again after a swap.
  waitUntil([&] { return !shownRoot->state().tabs().saving(); });
  delete window;
  window = nullptr;
  shownRoot = nullptr;
  screens.reset();
  // What the old screens had started ends on the closed database.
  waitUntil([&] { return old.expired(); });

  WorkspaceRootView* root = showWorkspace();
  waitUntil([&] { return window->windowTitle() == "Kept across the swap — Vellumo"; });
  waitUntil([&] { return root->state().sidebar().state().rows->size() >= 1; });
  EXPECT_EQ(services.get<AppDatabase>().get(), &services.get<CurrentWorkspace>()->get()->database());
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


// A new language reaches the sidebar at once, as it does the tabs.
TEST_F(WorkspaceRootViewTest, AnotherLanguageRenamesTheSidebarAtOnce) {
  WorkspaceRootView* root = showWorkspace();
  auto* sidebar = dynamic_cast<SidebarTree*>(root->shell()->findChild<QWidget*>("workspace-sidebar"));
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(sidebar->placeRow(SidebarPlace::trash)->label(), "Trash");
  LocalizationScope::install(window, Locale::parse("de"), std::nullopt, false);
  QEvent changed(QEvent::LanguageChange);
  QCoreApplication::sendEvent(window, &changed);
  EXPECT_EQ(sidebar->placeRow(SidebarPlace::trash)->label(), "Papierkorb");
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

TEST_F(WorkspaceRootViewTest, EveryHelpItemOfTheMenuBarDoesWhatItSays) {
  WorkspaceRootView* root = showWorkspaceInAppRoot();
  constexpr std::size_t kHelp = 6;
  const struct {
    const char* item;
    const char* shownText;  // a text of the dialog that opens
    const char* objectName;
    bool shortcutsDialog;
  } dialogs[] = {
      {"About Vellumo", "Version 0.2.0 (2)", "about-dialog", false},
      {"Release notes", "Release notes", "release-notes-dialog", false},
      {"Credits", "Packages used", "credits-dialog", false},
      {"Keyboard Shortcuts", "Keyboard Shortcuts", "keyboard-shortcuts-dialog", true},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.item);
    ASSERT_TRUE(chooseFromMenuBar(root, kHelp, QString::fromUtf8(d.item)));
    const QStringList texts = shownDialogTexts();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(d.shownText))) << texts.join(" | ").toStdString();
    auto* dialog = dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(window)->currentRoute());
    EXPECT_EQ(dynamic_cast<kits::TyShortcutsDialog*>(dialog) != nullptr, d.shortcutsDialog);
    EXPECT_EQ(dialog->objectName(), d.objectName);
    dialog->closeWithoutResult();
    waitUntil([&] { return kits::OverlayHost::of(window)->currentRoute() != dialog; });
  }

  ASSERT_TRUE(chooseFromMenuBar(root, kHelp, "Report a Problem"));
  ASSERT_TRUE(chooseFromMenuBar(root, kHelp, "Reddit Community"));
  ASSERT_EQ(urls->opened.size(), 2u);
  EXPECT_EQ(urls->opened[0].toString(QUrl::FullyEncoded).toStdString(),
            "mailto:hello@example.org?subject=Report%20an%20issue%20on%20version%200.2.0");
  EXPECT_EQ(urls->opened[1], QUrl("https://example.org/community"));

  // The guide is a page of its own, opened at once.
  ASSERT_TRUE(chooseFromMenuBar(root, kHelp, "Vellumo Guide"));
  waitUntil([&] { return window->windowTitle() == "Vellumo Guide — Vellumo"; });

  // The app root holds the page editor being typed in, and its keys act on it.
  AppRootState* appRoot = AppRootView::stateAbove(root);
  ASSERT_NE(appRoot, nullptr);
  EXPECT_EQ(appRoot->activeEditor(), nullptr);
  const Page plans = create("Plans");
  PageEditorView* editor = focusedEditorOf(root, plans);
  QTest::keyClicks(editor, "one");
  waitUntil([&] { return appRoot->activeEditor() != nullptr; });
  EXPECT_TRUE(appRoot->editorActions().has_value());
  const int blocks = editor->controller().document().nodeCount();
  QKeyEvent duplicate(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
  QCoreApplication::sendEvent(editor, &duplicate);
  EXPECT_TRUE(duplicate.isAccepted());
  EXPECT_EQ(editor->controller().document().nodeCount(), blocks + 1);
  auto* tree = root->findChild<QWidget*>("sidebar-tree");
  ASSERT_NE(tree, nullptr);
  tree->setFocus(Qt::MouseFocusReason);
  waitUntil([&] { return appRoot->activeEditor() == nullptr; });

  // The technical log's item is there to open the log folder.
  QTest::mouseClick(root->shell()->menuBar()->buttons().at(kHelp), Qt::LeftButton);
  const auto [menu, row] = menuRow("Show Technical Log");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->row(row)->isSelectable());
  QTest::keyClick(menu, Qt::Key_Escape);
}

TEST_F(WorkspaceRootViewTest, BackUpInTheFileMenuAsksWhetherToProtectTheBackup) {
  WorkspaceRootView* root = showWorkspaceInAppRoot();
  constexpr std::size_t kFile = 0;
  ASSERT_TRUE(chooseFromMenuBar(root, kFile, QString::fromUtf8("Back Up…")));
  const QStringList texts = shownDialogTexts();
  EXPECT_TRUE(texts.contains("Protect with a password?")) << texts.join(" | ").toStdString();
  auto* dialog = dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(window)->currentRoute());
  dialog->finish(QVariant());
  waitUntil([&] { return kits::OverlayHost::of(window)->currentRoute() != dialog; });
}

TEST_F(WorkspaceRootViewTest, TheEditFormatAndInsertMenusActOnThePageEditorBeingTyped) {
  const Page plans = create("Plans");
  WorkspaceRootView* root = showWorkspace();
  // Menus File, Edit, Format, Insert, View, Page, Help.
  constexpr std::size_t kEdit = 1, kFormat = 2, kInsert = 3;
  EXPECT_FALSE(chooseFromMenuBar(root, kFormat, "Bold")) << "no editor has the focus yet";

  PageEditorView* editor = focusedEditorOf(root, plans);
  QTest::keyClicks(editor, "hello");
  QTextCursor all = editor->textCursor();
  all.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  editor->setTextCursor(all);
  QCoreApplication::processEvents();
  const auto firstText = [&] {
    EditorController& controller = editor->controller();
    const auto draft = controller.draftForNodeId(controller.document().nodeAt(controller.document().blockAt(0)).id);
    return draft ? draft->type + " " + draft->text.toJsonText() : std::string("none");
  };
  ASSERT_EQ(firstText(), R"(paragraph [{"t":"hello"}])");

  const struct {
    std::size_t menu;
    const char* item;
    std::string first;
  } steps[] = {
      {kFormat, "Bold", R"(paragraph [{"t":"hello","m":["bold"]}])"},
      {kEdit, "Undo", R"(paragraph [{"t":"hello"}])"},
      {kFormat, "Italic", R"(paragraph [{"t":"hello","m":["italic"]}])"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    ASSERT_TRUE(chooseFromMenuBar(root, step.menu, QString::fromUtf8(step.item)));
    waitUntil([&] { return firstText() == step.first; });
    EXPECT_TRUE(editor->hasFocus()) << "typing goes on where it was";
  }
  const int blocks = editor->controller().document().nodeCount();
  ASSERT_TRUE(chooseFromMenuBar(root, kInsert, "Divider"));
  waitUntil([&] { return editor->controller().document().nodeCount() > blocks; });

  // Focus in another part of the workspace ends the editor's turn.
  auto* tree = root->findChild<QWidget*>("sidebar-tree");
  ASSERT_NE(tree, nullptr);
  tree->setFocus(Qt::MouseFocusReason);
  waitUntil([&] { return tree->hasFocus(); });
  EXPECT_FALSE(chooseFromMenuBar(root, kFormat, "Bold"));
}

TEST_F(WorkspaceRootViewTest, OpenToTheSideSaysWhenThereIsNoRoomBesideThePage) {
  const Page plans = create("Plans");
  const Page notes = create("Notes");
  const struct {
    int windowWidth;
    bool opened;
  } cases[] = {{1200, false}, {1700, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowWidth);
    if (shownRoot) waitUntil([&] { return !shownRoot->state().tabs().saving(); });
    delete window;
    shownRoot = nullptr;
    awaitTask(services.get<PreferenceStore>()->write("desktop_inspector_visible", "true"));
    WorkspaceRootView* root = showWorkspace();
    window->resize(c.windowWidth, 800);
    awaitTask(root->state().navigator().open(plans.uid, false));
    waitUntil([&] { return root->findChild<PagePane*>() != nullptr; });
    // The panes share the window with the sidebar and the right panel once
    // that has slid in.
    waitUntil([&] { return root->state().navigator().paneAreaWidth() < c.windowWidth - 260 - 320; });
    auto* tree = dynamic_cast<kits::TyTreeView*>(root->findChild<QWidget*>("sidebar-tree"));
    ASSERT_NE(tree, nullptr);
    waitUntil([&] { return tree->rows().rows.size() == 2; });
    int notesRow = -1;
    for (std::size_t i = 0; i < tree->rows().rows.size(); ++i) {
      if (tree->rows().rows[i].item == QString::fromStdString(notes.uid)) notesRow = int(i);
    }
    ASSERT_GE(notesRow, 0);
    tree->setFocus();
    tree->moveFocusTo(notesRow);
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    const auto [menu, row] = menuRow("Open to the Side");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->row(row)->isSelectable(), c.opened);
    const kits::TyTooltip* hint = kits::TyTooltip::of(menu->row(row));
    EXPECT_EQ(hint ? hint->message() : QString(), c.opened ? QString() : QStringLiteral("There's no room for another page"));
    QTest::keyClick(menu, Qt::Key_Escape);

    // The Alt-click's way: opened beside, or said why not.
    const int noticesBefore = notices->pushed;

    EXPECT_EQ(root->state().pageActions()->openBeside(root, notes), c.opened);
    waitUntil([&] { return root->state().tabs().state().activeTab()->panes().size() == (c.opened ? 2u : 1u); });
    EXPECT_EQ(notices->pushed, noticesBefore + (c.opened ? 0 : 1));
  }
}

TEST_F(WorkspaceRootViewTest, NewCollectionOpensTheDialogThatCreatesAStarterUnderThePageOnScreen) {
  const Page plans = create("Plans");
  WorkspaceRootView* root = showWorkspaceInAppRoot();
  awaitTask(root->state().navigator().open(plans.uid, true));
  // The dialog offers the page on screen, once the pane shows it.
  waitUntil([&] { return window->windowTitle() == "Plans — Vellumo"; });
  const auto shownDialog = [&] {
    return dynamic_cast<NewCollectionDialog*>(kits::OverlayHost::of(window)->currentRoute());
  };
  ASSERT_TRUE(chooseFromMenuBar(root, 0, "New collection"));
  waitUntil([&] { return shownDialog() != nullptr; });
  NewCollectionDialog* dialog = shownDialog();
  ASSERT_NE(dialog->insideRow(), nullptr);
  EXPECT_EQ(dialog->insideRow()->label(), "Inside Plans");
  QTest::mouseClick(dialog->tile(NewCollectionChoice::tasks), Qt::LeftButton);
  QTest::mouseClick(dialog->actionButtons().back(), Qt::LeftButton);
  const auto collectionUnder = [&](const std::optional<std::string>& parent) {
    return awaitTask(services.get<AppDatabase>()->run([parent](SqlSession& s) {
      const SqlRows rows = s.select("SELECT title FROM pages WHERE kind = 'collection' AND parent_uid IS ?",
                                    {parent ? SqlValue(*parent) : SqlValue(SqlNull{})});
      return rows.empty() ? std::string("-") : rows.front().text("title");
    }));
  };
  waitUntil([&] { return collectionUnder(plans.uid) == "Tasks"; });
  // The new collection opens in a tab of its own.
  waitUntil([&] {
    const WorkspaceTab* tab = root->state().tabs().state().activeTab();
    return tab && tab->currentRoute().kind() == TabRouteKind::collection;
  });

  // The sidebar's create menu asks the same dialog.
  QTest::mouseClick(root->findChild<QWidget*>("sidebar-create"), Qt::LeftButton);
  const auto [menu, row] = menuRow("New collection");
  ASSERT_NE(menu, nullptr);
  menu->activate(row);
  waitUntil([&] { return shownDialog() != nullptr; });
  EXPECT_EQ(shownDialog()->insideRow(), nullptr);  // a collection on screen is no place for another
  QTest::mouseClick(shownDialog()->actionButtons().back(), Qt::LeftButton);
  waitUntil([&] { return collectionUnder(std::nullopt) == ""; });
}

}  // namespace
}  // namespace vellumo
