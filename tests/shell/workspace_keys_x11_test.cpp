// The workspace's key combinations and menu bar on a real X display with a
// window manager: key presses typed by xdotool go through the X server, the
// window manager's focus and Qt's key mapping to the commands of the
// current state, as a person's keys would. With VELLUMO_SHOTS set, a
// picture of the open File menu is saved into that folder.
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_menu_bar.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "shell/ui/workspace_key_bindings.h"
#include "shell/workspace_menu_bar.h"
#include "workspace_fixture.h"

namespace vellumo {
namespace {

using namespace TabsEvents;

struct X11KeysTest : testing::WorkspaceFixture {
  Subscription tabsWatch;
  Subscription layoutWatch;
  QWidget mainWindow;
  kits::TyMenuBar* bar = nullptr;
  std::unique_ptr<WorkspaceKeyBindings> bindings;
  const ShellTexts texts = ShellTexts::load(Locale{"en", ""});

  void SetUp() override {
    kits::TyKitTime::install(&clock, &timers);
    kits::AppTheme::provide(&mainWindow,
                            kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    mainWindow.setPalette(kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()).palette());
    mainWindow.setAutoFillBackground(true);
    bar = new kits::TyMenuBar(&mainWindow);
    bar->setGeometry(0, 0, 900, 28);
    bindings = std::make_unique<WorkspaceKeyBindings>(&mainWindow, WorkspaceShell::shortcutMap(false), false, false);
    refresh();
    tabsWatch = tabs.subscribe([this](const TabsState&) { refresh(); });
    layoutWatch = layout.subscribe([this](const DesktopLayout&) { refresh(); });
    mainWindow.setWindowTitle("Vellumo");
    mainWindow.resize(900, 600);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // The window manager gives the focus; xdotool makes sure of it.
    QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(mainWindow.winId())});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow, 5000));
  }
  void TearDown() override {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    kits::TyKitTime::install(nullptr, nullptr);
  }
  void refresh() {
    const WorkspaceActions a = actions();
    bindings->setHandlers(WorkspaceShell::actionMap(a, locked));
    bar->setMenus(WorkspaceShell::menuBar(texts, a, layout.layout().inspectorVisible, locked,
                                          layout.layout().sidebarVisible, false));
  }
  // Types the combination as X key events and waits until `reached` holds.
  bool keys(const char* combination, const std::function<bool()>& reached) {
    QProcess::execute("xdotool", {"key", "--clearmodifiers", combination});
    return QTest::qWaitFor(reached, 3000);
  }
  std::string activeRoute() const { return describe(tabs.state().activeTab()->currentRoute()); }
  std::size_t activeIndex() const { return *tabs.state().tabIndex(*tabs.state().activeTabId); }
  std::size_t tabCount() const { return tabs.state().tabs.size(); }
};

TEST_F(X11KeysTest, TypedKeysReachTheirCommands) {
  tabs.send(OpenRoute{TabRoute::page("a"), false, true, false, true});
  tabs.send(OpenRoute{TabRoute::page("b"), false, true, true, false});  // a, then b in place
  ASSERT_EQ(activeRoute(), "page:b");
  EXPECT_TRUE(keys("alt+Left", [&] { return activeRoute() == "page:a"; })) << "Alt+Left";

  EXPECT_TRUE(keys("ctrl+t", [&] { return tabCount() == 2; })) << "Ctrl+T";
  EXPECT_EQ(activeRoute(), "new_tab");
  tabs.send(OpenRoute{TabRoute::page("c"), false, true, true, false});
  EXPECT_TRUE(keys("ctrl+w", [&] { return tabCount() == 1; })) << "Ctrl+W";
  EXPECT_TRUE(keys("ctrl+shift+t", [&] { return tabCount() == 2 && activeRoute() == "page:c"; })) << "Ctrl+Shift+T";
  EXPECT_TRUE(keys("ctrl+Tab", [&] { return activeIndex() == 0; })) << "Ctrl+Tab";
  EXPECT_TRUE(keys("ctrl+2", [&] { return activeIndex() == 1; })) << "Ctrl+2";
  EXPECT_TRUE(keys("ctrl+1", [&] { return activeIndex() == 0; })) << "Ctrl+1";

  EXPECT_TRUE(keys("F11", [&] { return window.fullScreen; })) << "F11";
  EXPECT_TRUE(keys("F11", [&] { return !window.fullScreen; })) << "F11 again";

  // The block-type digits hold Shift, which the X keymap turns into the
  // digit's shifted symbol; they must still mean the digit.
  focusEditor({.takesCommands = true});
  refresh();
  EXPECT_TRUE(keys("ctrl+shift+3", [&] { return editorIntents.size() == 1; })) << "Ctrl+Shift+3";
  EXPECT_TRUE(keys("ctrl+shift+0", [&] { return editorIntents.size() == 2; })) << "Ctrl+Shift+0";
  EXPECT_EQ(editorIntents, (std::vector<EditorMenuIntent>{{EditorCommand::turnInto, "heading3"},
                                                      {EditorCommand::turnInto, "paragraph"}}));
}

TEST_F(X11KeysTest, AClickOnATitleOpensItsMenuAndEscapeClosesIt) {
  auto openMenu = [&]() -> kits::TyMenuPopup* {
    for (QWidget* w : mainWindow.findChildren<QWidget*>()) {
      if (auto* m = dynamic_cast<kits::TyMenuPopup*>(w); m && !m->isClosed()) return m;
    }
    return nullptr;
  };
  kits::TyInteractive* file = bar->buttons().front();
  const QPoint at = file->mapToGlobal(file->rect().center());
  QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 3000));
  kits::TyMenuPopup* menu = openMenu();
  EXPECT_EQ(menu->row(0)->label(), "New Tab");
  timers.advance(std::chrono::milliseconds(300));
  QTest::qWait(300);
  if (const char* folder = std::getenv("VELLUMO_SHOTS")) {
    const QRect frame = mainWindow.frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/menu-bar-file-open-x11.png"));
  }
  EXPECT_TRUE(keys("Escape", [&] { return openMenu() == nullptr; })) << "Escape";
}

}  // namespace
}  // namespace vellumo
