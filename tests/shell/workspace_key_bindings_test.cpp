/*
 * Presses keys on a real, active window and checks what they change in the tabs, the layout, the
 * full-screen flag and the editor intents. A press runs a handler taken from actions(); when that
 * changes the tabs or the layout, the subscription calls refresh(), which puts in the handlers for
 * the new state before the next press. The focused editor and the locked flag have no such
 * subscription, so a test that changes them calls refresh() itself.
 */
#include "shell/ui/workspace_key_bindings.h"

#include <QTest>
#include <QWidget>

#include "workspace_fixture.h"

namespace vellumo {
namespace {

using namespace TabsEvents;

// The workspace's real state holders behind a real window: each key press
// goes through Qt's shortcut handling to the command of the current state,
// and the handlers are rebuilt after every change, as the workspace does.
struct KeyBindingsTest : testing::WorkspaceFixture {
  Subscription tabsWatch;
  Subscription layoutWatch;
  QWidget mainWindow;
  std::unique_ptr<WorkspaceKeyBindings> bindings;

  void SetUp() override {
    // The map from keys to commands is set once here; later only the handlers change. refresh()
    // dereferences bindings, so this comes first.
    bindings = std::make_unique<WorkspaceKeyBindings>(&mainWindow, WorkspaceShell::shortcutMap(false), false, false);
    refresh();
    tabsWatch = tabs.subscribe([this](const TabsState&) { refresh(); });
    layoutWatch = layout.subscribe([this](const DesktopLayout&) { refresh(); });
    mainWindow.resize(800, 600);
    mainWindow.show();
    mainWindow.activateWindow();
    // A fatal failure in SetUp() skips the test body, so no keys are sent to a window that never
    // became active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
  }
  void refresh() { bindings->setHandlers(WorkspaceShell::actionMap(actions(), locked)); }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&mainWindow, key, modifiers); }
  // Dereferences the active tab, so there must be one.
  std::string activeRoute() const { return describe(tabs.state().activeTab()->currentRoute()); }
  std::size_t activeIndex() const { return *tabs.state().tabIndex(*tabs.state().activeTabId); }
};

TEST_F(KeyBindingsTest, TabKeysReachTheTabsController) {
  // Reuses the starting tab, which is why Ctrl+T below brings the count to 2 and not 3.
  tabs.send(OpenRoute{TabRoute::page("a"), false, true, false, true});
  press(Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(tabs.state().tabs.size(), 2u) << "Ctrl+T";
  EXPECT_EQ(activeRoute(), "new_tab");

  press(Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(tabs.state().tabs.size(), 1u) << "Ctrl+W";
  press(Qt::Key_T, Qt::ControlModifier);
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(tabs.state().closed.empty()) << "an empty new tab is not remembered";

  tabs.send(OpenRoute{TabRoute::page("b"), true, true});
  press(Qt::Key_W, Qt::ControlModifier);
  press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(activeRoute(), "page:b") << "Ctrl+Shift+T";
  // The reopened tab is back behind the one showing page a, which gives the moves below indexes 0
  // and 1 to go between.
  EXPECT_EQ(activeIndex(), 1u);

  press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(activeIndex(), 0u) << "Ctrl+Tab wraps to the first tab";
  press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(activeIndex(), 1u) << "Ctrl+Shift+Tab";
  press(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(activeIndex(), 0u) << "Ctrl+1";
  // With two tabs Ctrl+9 lands on the last one, index 1, and does not look for a ninth.
  press(Qt::Key_9, Qt::ControlModifier);
  EXPECT_EQ(activeIndex(), 1u) << "Ctrl+9";
}

TEST_F(KeyBindingsTest, HistoryZoomFullScreenAndEditorKeys) {
  tabs.send(OpenRoute{TabRoute::page("a"), false, true, false, true});
  // Opens b in the same tab, so that its history has a to go back to.
  tabs.send(OpenRoute{TabRoute::page("b"), false, true, true, false});
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(activeRoute(), "page:a") << "Alt+Left";
  press(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(activeRoute(), "page:b") << "Alt+Right";

  press(Qt::Key_F11);
  EXPECT_TRUE(window.fullScreen) << "F11";
  press(Qt::Key_F11);
  EXPECT_FALSE(window.fullScreen);

  press(Qt::Key_Equal, Qt::ControlModifier);
  // The steps run 1.0, 1.1, 1.2, 1.1, 1.0. The comparison allows for the rounding that adding and
  // subtracting 0.1 can leave.
  EXPECT_DOUBLE_EQ(layout.layout().textZoom, 1.1) << "Ctrl+=";
  // Keypad keys arrive with a modifier of their own, so they are a different combination from the
  // main row's and need their own check.
  press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(layout.layout().textZoom, 1.2) << "Ctrl + keypad plus";
  press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(layout.layout().textZoom, 1.1) << "Ctrl + keypad minus";
  press(Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(layout.layout().textZoom, 1.0) << "Ctrl+0";

  press(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(editorIntents.empty()) << "no editor, no block-type keys";
  focusEditor({.takesCommands = true});
  refresh();
  press(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  press(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editorIntents, (std::vector<EditorMenuIntent>{{EditorCommand::turnInto, "heading3"},
                                                      {EditorCommand::turnInto, "paragraph"}}));
}

TEST_F(KeyBindingsTest, LockingStopsEveryKeyAndUnavailableKeysFallThrough) {
  // Kept as a baseline, so that unlocking can be checked without fixing the exact number of
  // commands.
  const int enabled = bindings->enabledCount();
  EXPECT_GT(enabled, 20);
  locked = true;
  refresh();
  // The lock takes away even the keys of Close Window and Quit, which the menu bar tests still
  // find enabled in the menus.
  EXPECT_EQ(bindings->enabledCount(), 0);
  press(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(tabs.state().tabs.size(), 1u);

  locked = false;
  refresh();
  EXPECT_EQ(bindings->enabledCount(), enabled);
  press(Qt::Key_T, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(tabs.state().tabs.size(), 1u) << "nothing to reopen";
}

}  // namespace
}  // namespace vellumo
