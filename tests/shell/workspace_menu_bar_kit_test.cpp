// The workspace's menu bar model on the desktop kit's in-window menu bar:
// the menus in order, and their rows running the commands of the state the
// bar was built from.
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_menu_bar.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "shell/workspace_menu_bar.h"
#include "support/manual_time.h"
#include "workspace_fixture.h"

namespace vellumo {
namespace {

using kits::TyMenuPopup;

struct MenuBarKitTest : testing::WorkspaceFixture {
  void SetUp() override {
    kits::TyKitTime::install(&clock, &timers);
    window.resize(900, 600);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    bar = new kits::TyMenuBar(&window);
    bar->setGeometry(0, 0, 900, 28);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // Events still waiting are handled while the kit has its clock; the kit must then let go of
    // clock and timers before these members are destroyed.
    settle();
    kits::TyKitTime::install(nullptr, nullptr);
  }
  static void settle() {
    // Handling one event can post another, so a single round may not be enough.
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  }
  void fillFromState() {
    // The bar does not follow the state, so this is called again after a change that the menus
    // should show.
    bar->setMenus(WorkspaceShell::menuBar(texts, actions(), layout.layout().inspectorVisible, locked,
                                          layout.layout().sidebarVisible, false));
    settle();
  }
  // Clicks the title at this position and returns the popup that is open, or null if none is.
  // Closed popups can still be among the window's children, so they are skipped.
  TyMenuPopup* open(int menu) {
    QTest::mouseClick(bar->buttons().at(std::size_t(menu)), Qt::LeftButton);
    settle();
    // Kit time moves only when the test advances it; this lets the timed part of opening run
    // without a real wait.
    timers.advance(std::chrono::milliseconds(300));
    for (auto* w : window.findChildren<QWidget*>())
      if (auto* m = dynamic_cast<TyMenuPopup*>(w); m && !m->isClosed()) return m;
    return nullptr;
  }

  const ShellTexts texts = ShellTexts::load(Locale{"en", ""});
  // The clock, timers and window declared here hide the fixture's members of the same names; the
  // commands still act on the fixture's own.
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
  QWidget window;
  kits::TyMenuBar* bar = nullptr;
};

TEST_F(MenuBarKitTest, TheModelBecomesMenusWhoseRowsRunTheCommands) {
  fillFromState();
  QStringList titles;
  for (auto* b : bar->buttons()) titles << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "Format", "Insert", "View", "Page", "Help"}));

  TyMenuPopup* view = open(4);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->row(0)->label(), "Sidebar");
  view->activate(0);
  settle();
  EXPECT_FALSE(layout.layout().sidebarVisible);

  fillFromState();
  TyMenuPopup* file = open(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->row(0)->label(), "New Tab");
  file->activate(0);
  settle();
  EXPECT_EQ(tabs.state().tabs.size(), 2u);

  TyMenuPopup* format = open(2);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->row(5)->label(), "Highlight");
  EXPECT_FALSE(format->row(5)->isSelectable()) << "no editor";
  format->closeMenu();
  settle();

  locked = true;
  fillFromState();
  // Counts rows that run something themselves; rows opening a submenu are left out and their
  // children are not visited.
  int selectable = 0;
  for (int m = 0; m < int(bar->buttons().size()); ++m) {
    TyMenuPopup* menu = open(m);
    ASSERT_NE(menu, nullptr) << m;
    for (int r = 0; r < menu->rowCount(); ++r)
      if (menu->row(r)->isSelectable() && !menu->row(r)->isSubmenu()) ++selectable;
    // open() returns the first popup not yet closed, so this one must be closed before the next
    // title is clicked.
    menu->closeMenu();
    settle();
  }
  EXPECT_EQ(selectable, 2) << "quit and close window";
}

}  // namespace
}  // namespace vellumo
