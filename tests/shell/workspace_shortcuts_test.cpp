/*
 * Checks the workspace's keyboard commands in two steps: which keys each intent is bound to, and
 * which intents have a handler in the current state. shortcutMap is compared with a table of
 * labels for Apple and other platforms, then searched for clashes. actionMap is built from the
 * fixture's actions while sign-in, zoom, editor focus and the lock change. An IntentValue joins
 * the two, since it is what a binding names and what a handler receives.
 */
#include "shell/workspace_shortcuts.h"

#include <set>

#include "workspace_fixture.h"

namespace vellumo {
namespace {

using I = ShortcutIntent;

// Matches the whole intent value, numbers included, so {zoomIn, 1} and {zoomIn, 2} are different
// bindings. The result carries the keys for both platforms and the caller picks the side; no match
// gives nullopt.
std::optional<TyShortcut> bound(const std::vector<ShortcutBinding>& map, IntentValue intent) {
  for (const auto& binding : map) {
    if (binding.intent == intent) return binding.keys;
  }
  return std::nullopt;
}

TEST(WorkspaceShortcuts, CombinationsPerPlatform) {
  struct Case {
    IntentValue intent;
    const char* apple;
    const char* other;
  };
  // The second number tells apart several keys for one command, and the third is its argument.
  // Tabs count from zero, so {goToTab, 0, 7} is the eighth tab on Ctrl+8, and Ctrl+9 goes to the
  // last tab.
  const std::vector<Case> cases = {
      {{I::newPage}, "⌘N", "Ctrl+N"},
      {{I::newCollection}, "⇧⌘N", "Ctrl+Shift+N"},
      {{I::newSubpage}, "⌥⌘N", "Ctrl+Alt+N"},
      {{I::search}, "⌘K", "Ctrl+K"},
      {{I::settings}, "⌘,", "Ctrl+,"},
      {{I::toggleSidebar}, "⌘\\", "Ctrl+\\"},
      {{I::toggleInspector}, "⌥⌘\\", "Ctrl+Alt+\\"},
      {{I::map}, "⇧⌘M", "Ctrl+Shift+M"},
      {{I::sync}, "⇧⌘R", "Ctrl+Shift+R"},
      {{I::zoomIn, 0}, "⌘=", "Ctrl+="},
      {{I::zoomIn, 1}, "⇧⌘=", "Ctrl+Shift+="},
      {{I::zoomIn, 2}, "⌘+", "Ctrl++"},
      {{I::zoomOut, 0}, "⌘−", "Ctrl+−"},  // the typographic minus
      {{I::resetZoom, 0}, "⌘0", "Ctrl+0"},
      {{I::fullScreen}, "⌃⌘F", "F11"},
      {{I::quit}, "⌘Q", "Ctrl+Q"},
      {{I::newTab}, "⌘T", "Ctrl+T"},
      {{I::closeTab}, "⌘W", "Ctrl+W"},
      {{I::reopenClosedTab}, "⇧⌘T", "Ctrl+Shift+T"},
      {{I::nextTab}, "⌃⇥", "Ctrl+Tab"},
      {{I::previousTab}, "⌃⇧⇥", "Ctrl+Shift+Tab"},
      {{I::nextPane}, "⌥⌘→", "Ctrl+Alt+→"},
      {{I::previousPane}, "⌥⌘←", "Ctrl+Alt+←"},
      {{I::goToTab, 0, 0}, "⌘1", "Ctrl+1"},
      {{I::goToTab, 0, 7}, "⌘8", "Ctrl+8"},
      {{I::lastTab}, "⌘9", "Ctrl+9"},
      {{I::back}, "⌘[", "Alt+←"},
      {{I::forward}, "⌘]", "Alt+→"},
      {{I::pin}, "⇧⌘P", "Ctrl+Shift+P"},
      {{I::copyLink}, "⇧⌘C", "Ctrl+Shift+C"},
      {{I::strike}, "⇧⌘S", "Ctrl+Shift+S"},
      {{I::code}, "⌘E", "Ctrl+E"},
      {{I::highlight}, "⇧⌘H", "Ctrl+Shift+H"},
      {{I::link}, "⇧⌘L", "Ctrl+Shift+L"},
      {{I::turnIntoMenu}, "⌘/", "Ctrl+/"},
      {{I::turnInto, 0, 0}, "⌥⌘0", "Ctrl+Shift+0"},
      {{I::turnInto, 0, 3}, "⌥⌘3", "Ctrl+Shift+3"},
      {{I::turnInto, 0, 9}, "⌥⌘9", "Ctrl+Shift+9"},
      {{I::moveBlockUp}, "⇧⌘↑", "Ctrl+Shift+↑"},
      {{I::moveBlockDown}, "⇧⌘↓", "Ctrl+Shift+↓"},
      {{I::toggleTask}, "⌘⏎", "Ctrl+Enter"},
      {{I::duplicateBlock}, "⌘D", "Ctrl+D"},
      {{I::deleteBlock}, "⇧⌘⌫", "Ctrl+Shift+Backspace"},
  };
  const auto apple = WorkspaceShell::shortcutMap(true);
  const auto other = WorkspaceShell::shortcutMap(false);
  for (const auto& c : cases) {
    const auto appleKeys = bound(apple, c.intent);
    const auto otherKeys = bound(other, c.intent);
    // Fatal on purpose, because the next lines dereference both results.
    ASSERT_TRUE(appleKeys && otherKeys) << c.other;
    EXPECT_EQ(TyShortcutLabel::format(appleKeys->apple, true).toStdString(), c.apple);
    EXPECT_EQ(TyShortcutLabel::format(otherKeys->other, false).toStdString(), c.other);
  }
  EXPECT_TRUE(bound(other, {I::zoomIn, 2})->other.keypad);
  EXPECT_FALSE(bound(other, {I::zoomIn, 0})->other.keypad);
  EXPECT_TRUE(bound(other, {I::resetZoom, 1})->other.keypad);
  // Digits 0 to 9 cover the arguments 0 to 9, so argument 10 is left without a binding.
  EXPECT_FALSE(bound(other, {I::turnInto, 0, 10})) << "code has no digit";

  EXPECT_EQ(TyShortcutLabel::format(bound(apple, {I::closeWindow})->apple, true).toStdString(), "⇧⌘W");
  EXPECT_FALSE(bound(other, {I::closeWindow})) << "Alt+F4 is only a label elsewhere";
  EXPECT_EQ(TyShortcutLabel::format(ShortcutKeys::closeWindow().other, false).toStdString(), "Alt+F4");
  EXPECT_EQ(TyShortcutLabel::format(ShortcutKeys::redo().other, false).toStdString(), "Ctrl+Y");
  EXPECT_EQ(TyShortcutLabel::format(ShortcutKeys::redo().apple, true).toStdString(), "⇧⌘Z");
  // closeWindow is the one extra binding on Apple platforms.
  EXPECT_EQ(apple.size(), other.size() + 1);
}

TEST(WorkspaceShortcuts, NoTwoBindingsShareACombination) {
  for (const bool apple : {true, false}) {
    std::set<std::string> seen;
    for (const auto& binding : WorkspaceShell::shortcutMap(apple)) {
      const TyKeyCombo& a = binding.keys.activatorFor(apple);
      // A keypad key counts as a combination of its own, so Ctrl+0 on the keypad does not clash
      // with Ctrl+0 on the main keys.
      const std::string key = TyShortcutLabel::format(a, apple).toStdString() + (a.keypad ? " (keypad)" : "");
      EXPECT_TRUE(seen.insert(key).second) << key << (apple ? " on Apple platforms" : " elsewhere");
    }
  }
}

struct ActionMapTest : testing::WorkspaceFixture {
  // The actions are kept in the fixture so that they outlive the returned handlers' use of them.
  // Each call replaces them, so use the newest map.
  std::map<ShortcutIntent, IntentHandler> map() {
    handlers = actions();
    return WorkspaceShell::actionMap(handlers, locked);
  }
  WorkspaceActions handlers;
};

TEST_F(ActionMapTest, OnlyCommandsThatCanRunAreRegistered) {
  auto registered = map();
  for (const I intent : {I::newPage, I::search, I::newTab, I::closeTab, I::quit, I::fullScreen, I::goToTab, I::lastTab,
                         I::back, I::forward, I::zoomIn, I::zoomOut, I::resetZoom, I::map, I::sync}) {
    EXPECT_TRUE(registered.count(intent)) << int(intent);
  }
  for (const I intent : {I::reopenClosedTab, I::nextTab, I::nextPane, I::pin, I::copyLink, I::newSubpage, I::strike,
                         I::turnInto, I::toggleTask}) {
    EXPECT_FALSE(registered.count(intent)) << int(intent);
  }

  signedIn = false;
  EXPECT_FALSE(map().count(I::sync));

  // 1.6 is the upper limit: zooming in keeps it there, while zooming out takes one step of 0.1, to
  // 1.5. The handler stays registered at the limit.
  layout.setTextZoom(1.6);
  registered = map();
  ASSERT_TRUE(registered.count(I::zoomIn)) << "bound at the limit too";
  registered[I::zoomIn]({I::zoomIn, 2});
  EXPECT_EQ(layout.layout().textZoom, 1.6);
  registered[I::zoomOut]({I::zoomOut, 1});
  EXPECT_DOUBLE_EQ(layout.layout().textZoom, 1.5);

  focusEditor({.takesCommands = true});
  registered = map();
  ASSERT_TRUE(registered.count(I::turnInto));
  // Argument 3 reaches the editor as "heading3", while deleteBlock carries no block type.
  registered[I::turnInto]({I::turnInto, 0, 3});
  registered[I::deleteBlock]({I::deleteBlock});
  EXPECT_EQ(editorIntents, (std::vector<EditorMenuIntent>{{EditorCommand::turnInto, "heading3"},
                                                      {EditorCommand::deleteBlock, std::nullopt}}));
  focusEditor({.takesCommands = true, .readOnly = true});
  EXPECT_FALSE(map().count(I::turnInto)) << "a read-only page takes no edits";

  // The lock overrides everything else: even commands that need no editor or sign-in lose their
  // handlers.
  locked = true;
  EXPECT_TRUE(map().empty());
}

}  // namespace
}  // namespace vellumo
