// The workspace's key combinations: one activator for Apple platforms
// (Command based) and one for the others (Control based) per command, the
// map from intents to combinations, and the map from intents to handlers.
//
// A combination names modifiers by what the user presses (Command,
// Control, Shift, Alt/Option) and one key; keypad keys are marked, so that
// the keypad's plus, minus and zero bind apart from the main keys.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <Qt>

namespace vellumo {

struct WorkspaceActions;

struct KeyActivator {
  Qt::Key key = Qt::Key_unknown;
  bool command = false;  // ⌘, Apple platforms only
  bool control = false;  // ⌃ on Apple platforms, Ctrl elsewhere
  bool shift = false;
  bool alt = false;  // ⌥ on Apple platforms
  bool keypad = false;
  bool operator==(const KeyActivator&) const = default;
};

struct TyShortcut {
  KeyActivator apple;
  KeyActivator other;

  // ⌘ + [⇧] + [⌥] + key on Apple platforms, Ctrl + [Shift] + [Alt] + key
  // elsewhere.
  static TyShortcut primary(Qt::Key key, bool shift = false, bool alt = false, bool keypad = false);
  const KeyActivator& activatorFor(bool applePlatform) const { return applePlatform ? apple : other; }
  bool operator==(const TyShortcut&) const = default;
};

// "⌃⌥⇧⌘K" on Apple platforms, "Ctrl+Alt+Shift+K" elsewhere.
QString shortcutLabel(const KeyActivator& activator, bool applePlatform);

namespace ShortcutKeys {
TyShortcut newPage();
TyShortcut newCollection();
TyShortcut newSubpage();
TyShortcut search();
TyShortcut settings();
TyShortcut sidebar();
TyShortcut inspector();
TyShortcut map();
TyShortcut sync();
TyShortcut zoomIn();
TyShortcut zoomInShift();
TyShortcut zoomInPad();
TyShortcut zoomOut();
TyShortcut zoomOutPad();
TyShortcut resetZoom();
TyShortcut resetZoomPad();
TyShortcut fullScreen();
TyShortcut closeWindow();
TyShortcut quit();
TyShortcut newTab();
TyShortcut closeTab();
TyShortcut reopenTab();
TyShortcut nextTab();
TyShortcut previousTab();
TyShortcut nextPane();
TyShortcut previousPane();
// index 0 … 7: the first to the eighth tab.
TyShortcut tabDigit(int index);
TyShortcut lastTab();
TyShortcut back();
TyShortcut forward();
TyShortcut pin();
TyShortcut copyLink();
TyShortcut undo();
TyShortcut redo();
TyShortcut cut();
TyShortcut copy();
TyShortcut paste();
TyShortcut selectAll();
TyShortcut bold();
TyShortcut italic();
TyShortcut underline();
TyShortcut strike();
TyShortcut code();
TyShortcut highlight();
TyShortcut link();
TyShortcut turnIntoMenu();
// digit 0 … 9: the block types paragraph … callout.
TyShortcut blockTypeDigit(int digit);
TyShortcut moveBlockUp();
TyShortcut moveBlockDown();
TyShortcut toggleTask();
TyShortcut duplicateBlock();
TyShortcut deleteBlock();
// Shown in the shortcuts dialog, handled by the screens that open items.
TyShortcut openInNewTab();
TyShortcut openToTheSide();
}  // namespace ShortcutKeys

enum class ShortcutIntent {
  newPage,
  newCollection,
  search,
  settings,
  toggleSidebar,
  toggleInspector,
  zoomIn,
  zoomOut,
  resetZoom,
  fullScreen,
  closeWindow,
  quit,
  newTab,
  closeTab,
  reopenClosedTab,
  nextTab,
  previousTab,
  nextPane,
  previousPane,
  goToTab,
  lastTab,
  back,
  forward,
  newSubpage,
  pin,
  copyLink,
  map,
  sync,
  strike,
  code,
  highlight,
  link,
  turnIntoMenu,
  turnInto,
  moveBlockUp,
  moveBlockDown,
  toggleTask,
  duplicateBlock,
  deleteBlock,
};

// One binding: the intent, which of its combinations (0, 1, 2) and, for
// the tab and block-type digits, the index.
struct IntentValue {
  ShortcutIntent intent;
  int variant = 0;
  int index = 0;
  bool operator==(const IntentValue&) const = default;
  auto operator<=>(const IntentValue&) const = default;
};

struct ShortcutBinding {
  IntentValue intent;
  TyShortcut keys;
};

using IntentHandler = std::function<void(const IntentValue&)>;

namespace WorkspaceShell {
// Every binding in table order; the close-window keys only on Apple
// platforms.
std::vector<ShortcutBinding> shortcutMap(bool applePlatform);
// The handler of every intent that can run now (copies of the commands of
// `actions`); empty while locked.
std::map<ShortcutIntent, IntentHandler> actionMap(const WorkspaceActions& actions, bool locked);
}  // namespace WorkspaceShell

}  // namespace vellumo
