// The lock empties the workspace's shortcuts and the menus follow it.
#include <QTest>

#include "kits/tessary/ui/ty_menu_bar.h"
#include "shell/ui/pane_screens.h"
#include "shell/ui/workspace_shell_screen.h"
#include "support/settle_events.h"
#include "workspace_fixture.h"

namespace vellumo {
namespace {

using WorkspaceShellLockTest = testing::WorkspaceFixture;

TEST_F(WorkspaceShellLockTest, WhileLockedNoWorkspaceShortcutActs) {
  PaneScreens screens;
  // The screen borrows the tabs, navigator, layout and pane screens.
  WorkspaceShellDeps deps{tabs, navigator, layout, screens};
  deps.window = &window;
  // Read through a callback, so flipping the flag alone tells the screen nothing; lockChanged has
  // to follow each change.
  deps.locked = [this] { return locked; };
  deps.actions = [this] { return actions(); };
  WorkspaceShellScreen screen(std::move(deps));
  screen.resize(1200, 800);
  screen.show();
  testing::settleEvents();

  const int unlocked = screen.activeShortcuts();
  EXPECT_GT(unlocked, 20);
  ASSERT_NE(screen.menuBar(), nullptr);

  locked = true;
  screen.lockChanged();
  EXPECT_EQ(screen.activeShortcuts(), 0);

  locked = false;
  screen.lockChanged();
  // Comparing with the count taken before locking shows that unlocking restores as many shortcuts
  // as there were.
  EXPECT_EQ(screen.activeShortcuts(), unlocked);
}

}  // namespace
}  // namespace vellumo
