/*
 * Fills a Qt menu bar from the menu model and triggers its actions to check that they run the
 * workspace's commands. The bar does not follow the state, so it is filled again after a change,
 * and menus and actions are then looked up afresh instead of using pointers from the earlier fill.
 */
#include "shell/ui/workspace_menu_bar_view.h"

#include <QMenu>
#include <QMenuBar>

#include "workspace_fixture.h"

namespace vellumo {
namespace {

struct MenuBarViewTest : testing::WorkspaceFixture {};

TEST_F(MenuBarViewTest, TheModelBecomesMenusWhoseActionsRunTheCommands) {
  const ShellTexts texts = ShellTexts::load(Locale{"en", ""});
  QMenuBar bar;
  const auto fillFromState = [&] {
    WorkspaceMenuBarView::fill(bar,
                               WorkspaceShell::menuBar(texts, actions(), layout.layout().inspectorVisible, locked,
                                                       layout.layout().sidebarVisible, false),
                               false);
  };
  fillFromState();
  QStringList titles;
  for (QAction* menu : bar.actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "Format", "Insert", "View", "Page", "Help"}));

  QMenu* view = bar.actions()[4]->menu();
  ASSERT_TRUE(view);
  QAction* sidebar = view->actions()[0];
  // Qt draws what follows the tab in the shortcut column without registering a shortcut.
  EXPECT_EQ(sidebar->text(), "Sidebar\tCtrl+\\");
  EXPECT_TRUE(sidebar->isCheckable());
  EXPECT_TRUE(sidebar->isChecked());
  EXPECT_TRUE(sidebar->shortcut().isEmpty()) << "the keys belong to the key bindings";
  sidebar->trigger();
  EXPECT_FALSE(layout.layout().sidebarVisible);

  fillFromState();
  QMenu* file = bar.actions()[0]->menu();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->actions()[0]->text(), "New Tab\tCtrl+T");
  file->actions()[0]->trigger();
  EXPECT_EQ(tabs.state().tabs.size(), 2u);
  QMenu* format = bar.actions()[2]->menu();
  QMenu* highlight = format->actions()[5]->menu();
  ASSERT_TRUE(highlight);
  EXPECT_FALSE(highlight->isEnabled()) << "no editor";
  // Eight color rows, counting No highlight, then a separator and Choose: 8 + 1 + 1 = 10.
  EXPECT_EQ(highlight->actions().size(), 10);

  locked = true;
  fillFromState();
  int enabled = 0;
  for (QAction* menu : bar.actions()) {
    for (QAction* action : menu->menu()->actions()) {
      // Separators and submenu titles are actions too, so they are sorted out before counting.
      if (action->isEnabled() && !action->isSeparator() && !action->menu()) ++enabled;
    }
  }
  EXPECT_EQ(enabled, 2) << "quit and close window";
}

}  // namespace
}  // namespace vellumo
