// The workspace's key combinations: one for Apple platforms (Command based)
// and one for the others (Control based) per command, the map from intents
// to combinations, and the map from intents to handlers.
//
// Keypad keys are marked, so that the keypad's plus, minus and zero bind
// apart from the main keys.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <Qt>

#include "kits/tessary/ty_shortcut.h"

namespace vellumo {

struct WorkspaceActions;

// A command's combinations are the desktop kit's: one for Apple platforms
// and one for the others, with the kit's labels.
using kits::TyKeyCombo;
using kits::TyShortcut;
using kits::TyShortcutLabel;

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
