/*
 * Defines the key combinations of the workspace's commands and joins them to handlers through two
 * tables that meet at the intent. shortcutMap says which combination raises which IntentValue, and
 * actionMap gives the handler for an intent, leaving out those that cannot run. The index travels
 * inside the IntentValue from binding to handler, so one handler serves all the tab digits and
 * another all the block types. Handlers hold copies of the commands, so actionMap must be called
 * again when the commands change.
 */
#include "shell/workspace_shortcuts.h"

#include "model/blocks/block_type.h"
#include "shell/workspace_actions.h"

namespace vellumo {

namespace {

// One combination, its modifiers named by the keys the user presses.
TyKeyCombo keys(Qt::Key key, bool command, bool control, bool shift, bool alt) {
  // Arguments come as command, control, shift, alt, while the fields are set by name:
  // keys(Qt::Key_W, true, false, true, false) is Command, Shift and W.
  return {.key = key, .control = control, .shift = shift, .alt = alt, .meta = command};
}

}  // namespace

namespace ShortcutKeys {
TyShortcut newPage() { return TyShortcut::primary(Qt::Key_N); }
TyShortcut newCollection() { return TyShortcut::primary(Qt::Key_N, true); }
TyShortcut newSubpage() { return TyShortcut::primary(Qt::Key_N, false, true); }
TyShortcut search() { return TyShortcut::primary(Qt::Key_K); }
TyShortcut settings() { return TyShortcut::primary(Qt::Key_Comma); }
TyShortcut sidebar() { return TyShortcut::primary(Qt::Key_Backslash); }
TyShortcut inspector() { return TyShortcut::primary(Qt::Key_Backslash, false, true); }
TyShortcut map() { return TyShortcut::primary(Qt::Key_M, true); }
TyShortcut sync() { return TyShortcut::primary(Qt::Key_R, true); }
TyShortcut zoomIn() { return TyShortcut::primary(Qt::Key_Equal); }
TyShortcut zoomInShift() { return TyShortcut::primary(Qt::Key_Equal, true); }
TyShortcut zoomInPad() { return TyShortcut::primary(Qt::Key_Plus, false, false, true); }
TyShortcut zoomOut() { return TyShortcut::primary(Qt::Key_Minus); }
// Same key code as zoomOut; only the keypad mark in the fourth argument tells the two apart.
TyShortcut zoomOutPad() { return TyShortcut::primary(Qt::Key_Minus, false, false, true); }
TyShortcut resetZoom() { return TyShortcut::primary(Qt::Key_0); }
TyShortcut resetZoomPad() { return TyShortcut::primary(Qt::Key_0, false, false, true); }
TyShortcut fullScreen() { return {keys(Qt::Key_F, true, true, false, false), keys(Qt::Key_F11, false, false, false, false)}; }
// Shift is needed because closeTab already takes W with the primary modifier. The second
// combination, Alt and F4, is not bound through shortcutMap, which adds closeWindow for Apple
// platforms only.
TyShortcut closeWindow() { return {keys(Qt::Key_W, true, false, true, false), keys(Qt::Key_F4, false, false, false, true)}; }
TyShortcut quit() { return TyShortcut::primary(Qt::Key_Q); }
TyShortcut newTab() { return TyShortcut::primary(Qt::Key_T); }
TyShortcut closeTab() { return TyShortcut::primary(Qt::Key_W); }
TyShortcut reopenTab() { return TyShortcut::primary(Qt::Key_T, true); }
// The tab keys use the Control key on Apple platforms too.
TyShortcut nextTab() { return {keys(Qt::Key_Tab, false, true, false, false), keys(Qt::Key_Tab, false, true, false, false)}; }
TyShortcut previousTab() {
  return {keys(Qt::Key_Tab, false, true, true, false), keys(Qt::Key_Tab, false, true, true, false)};
}
// Outside Apple platforms Control is needed as well, because Alt and Right alone is forward.
TyShortcut nextPane() {
  return {keys(Qt::Key_Right, true, false, false, true), keys(Qt::Key_Right, false, true, false, true)};
}
TyShortcut previousPane() {
  return {keys(Qt::Key_Left, true, false, false, true), keys(Qt::Key_Left, false, true, false, true)};
}
// Valid for 0 to 7: index 0 gives the 1 key and 7 gives the 8 key. An index of 8 would give the 9
// key, which lastTab uses.
TyShortcut tabDigit(int index) { return TyShortcut::primary(Qt::Key(Qt::Key_1 + index)); }
TyShortcut lastTab() { return TyShortcut::primary(Qt::Key_9); }
TyShortcut back() {
  return {keys(Qt::Key_BracketLeft, true, false, false, false), keys(Qt::Key_Left, false, false, false, true)};
}
TyShortcut forward() {
  return {keys(Qt::Key_BracketRight, true, false, false, false), keys(Qt::Key_Right, false, false, false, true)};
}
TyShortcut pin() { return TyShortcut::primary(Qt::Key_P, true); }
TyShortcut copyLink() { return TyShortcut::primary(Qt::Key_C, true); }
// The six editing shortcuts from here to selectAll come from the kit. Like bold, italic and
// underline after them, they have no ShortcutIntent, so shortcutMap does not bind them.
TyShortcut undo() { return kits::TyEditShortcuts::undo(); }
TyShortcut redo() { return kits::TyEditShortcuts::redo(); }
TyShortcut cut() { return kits::TyEditShortcuts::cut(); }
TyShortcut copy() { return kits::TyEditShortcuts::copy(); }
TyShortcut paste() { return kits::TyEditShortcuts::paste(); }
TyShortcut selectAll() { return kits::TyEditShortcuts::selectAll(); }
TyShortcut bold() { return TyShortcut::primary(Qt::Key_B); }
TyShortcut italic() { return TyShortcut::primary(Qt::Key_I); }
TyShortcut underline() { return TyShortcut::primary(Qt::Key_U); }
TyShortcut strike() { return TyShortcut::primary(Qt::Key_S, true); }
TyShortcut code() { return TyShortcut::primary(Qt::Key_E); }
TyShortcut highlight() { return TyShortcut::primary(Qt::Key_H, true); }
TyShortcut link() { return TyShortcut::primary(Qt::Key_L, true); }
TyShortcut turnIntoMenu() { return TyShortcut::primary(Qt::Key_Slash); }
// Option and Command on Apple platforms, but Control and Shift elsewhere,
// where Control and Alt digits belong to the system.
TyShortcut blockTypeDigit(int digit) {
  // Relies on the digit key codes being consecutive: digit 3 gives Qt::Key_3. Anything outside 0
  // to 9 would land on another key.
  const Qt::Key key = Qt::Key(Qt::Key_0 + digit);
  return {keys(key, true, false, false, true), keys(key, false, true, true, false)};
}
TyShortcut moveBlockUp() { return TyShortcut::primary(Qt::Key_Up, true); }
TyShortcut moveBlockDown() { return TyShortcut::primary(Qt::Key_Down, true); }
TyShortcut toggleTask() { return TyShortcut::primary(Qt::Key_Return); }
TyShortcut duplicateBlock() { return TyShortcut::primary(Qt::Key_D); }
TyShortcut deleteBlock() { return TyShortcut::primary(Qt::Key_Backspace, true); }
// The same keys as toggleTask. The two do not clash in shortcutMap because this one is not listed
// there.
TyShortcut openInNewTab() { return TyShortcut::primary(Qt::Key_Return); }
TyShortcut openToTheSide() {
  return {keys(Qt::Key_Return, false, false, false, true), keys(Qt::Key_Return, false, false, false, true)};
}
}  // namespace ShortcutKeys

namespace WorkspaceShell {

// Each entry holds the combinations for both platforms, so the flag affects nothing but the
// close-window entry. Several combinations for one command become separate entries with the same
// intent and different variants: zoomIn has 0, 1 and 2, and all three reach the same handler.
std::vector<ShortcutBinding> shortcutMap(bool apple) {
  using I = ShortcutIntent;
  namespace K = ShortcutKeys;
  std::vector<ShortcutBinding> map = {
      {{I::newPage}, K::newPage()},
      {{I::newCollection}, K::newCollection()},
      {{I::search}, K::search()},
      {{I::settings}, K::settings()},
      {{I::toggleSidebar}, K::sidebar()},
      {{I::toggleInspector}, K::inspector()},
      {{I::zoomIn, 0}, K::zoomIn()},
      {{I::zoomIn, 1}, K::zoomInShift()},
      {{I::zoomIn, 2}, K::zoomInPad()},
      {{I::zoomOut, 0}, K::zoomOut()},
      {{I::zoomOut, 1}, K::zoomOutPad()},
      {{I::resetZoom, 0}, K::resetZoom()},
      {{I::resetZoom, 1}, K::resetZoomPad()},
      {{I::fullScreen}, K::fullScreen()},
  };
  if (apple) map.push_back({{I::closeWindow}, K::closeWindow()});
  const std::vector<ShortcutBinding> rest = {
      {{I::quit}, K::quit()},
      {{I::newTab}, K::newTab()},
      {{I::closeTab}, K::closeTab()},
      {{I::reopenClosedTab}, K::reopenTab()},
      {{I::nextTab}, K::nextTab()},
      {{I::previousTab}, K::previousTab()},
      {{I::nextPane}, K::nextPane()},
      {{I::previousPane}, K::previousPane()},
  };
  map.insert(map.end(), rest.begin(), rest.end());
  // The index is zero-based while the keys start at 1: i = 2 binds the 3 key and hands index 2 to
  // the goToTab handler.
  for (int i = 0; i < 8; ++i) map.push_back({{I::goToTab, 0, i}, K::tabDigit(i)});
  const std::vector<ShortcutBinding> more = {
      {{I::lastTab}, K::lastTab()},
      {{I::back}, K::back()},
      {{I::forward}, K::forward()},
      {{I::newSubpage}, K::newSubpage()},
      {{I::pin}, K::pin()},
      {{I::copyLink}, K::copyLink()},
      {{I::map}, K::map()},
      {{I::sync}, K::sync()},
      {{I::strike}, K::strike()},
      {{I::code}, K::code()},
      {{I::highlight}, K::highlight()},
      {{I::link}, K::link()},
      {{I::turnIntoMenu}, K::turnIntoMenu()},
  };
  map.insert(map.end(), more.begin(), more.end());
  // Here digit and index agree: i = 4 binds the 4 key and passes 4 to the turnInto handler.
  for (int i = 0; i < 10; ++i) map.push_back({{I::turnInto, 0, i}, K::blockTypeDigit(i)});
  const std::vector<ShortcutBinding> blocks = {
      {{I::moveBlockUp}, K::moveBlockUp()},
      {{I::moveBlockDown}, K::moveBlockDown()},
      {{I::toggleTask}, K::toggleTask()},
      {{I::duplicateBlock}, K::duplicateBlock()},
      {{I::deleteBlock}, K::deleteBlock()},
  };
  map.insert(map.end(), blocks.begin(), blocks.end());
  return map;
}

std::map<ShortcutIntent, IntentHandler> actionMap(const WorkspaceActions& a, bool locked) {
  using I = ShortcutIntent;
  std::map<ShortcutIntent, IntentHandler> map;
  if (locked) return map;
  const auto add = [&map](I intent, const Command& command) {
    // An empty command gets no entry, so a missing key means the intent cannot run now. The
    // command is captured by copy, so the handler does not depend on the actions object staying
    // alive.
    if (command) map[intent] = [command](const IntentValue&) { command(); };
  };
  add(I::newPage, a.newPage);
  add(I::newCollection, a.newCollection);
  add(I::search, a.search);
  add(I::settings, a.settings);
  add(I::toggleSidebar, a.toggleSidebar);
  add(I::toggleInspector, a.toggleInspector);
  add(I::fullScreen, a.toggleFullScreen);
  add(I::closeWindow, a.closeWindow);
  add(I::quit, a.quit);
  add(I::newTab, a.newTab);
  add(I::closeTab, a.closeTab);
  add(I::reopenClosedTab, a.reopenClosedTab);
  add(I::nextTab, a.nextTab);
  add(I::previousTab, a.previousTab);
  add(I::nextPane, a.focusNextPane);
  add(I::previousPane, a.focusPreviousPane);
  add(I::newSubpage, a.newSubpage);
  add(I::pin, a.page.togglePin);
  add(I::copyLink, a.page.copyLink);
  add(I::map, a.openMap);
  add(I::sync, a.syncNow);
  // One command serves both intents: the flag asks for the last tab, and the 0 passed with it is
  // only a filler.
  if (a.goToTab) {
    map[I::goToTab] = [step = a.goToTab](const IntentValue& v) { step(v.index, false); };
    map[I::lastTab] = [step = a.goToTab](const IntentValue&) { step(0, true); };
  }
  if (a.stepHistory) {
    map[I::back] = [step = a.stepHistory](const IntentValue&) { step(-1); };
    map[I::forward] = [step = a.stepHistory](const IntentValue&) { step(1); };
  }
  // The zoom keys stay bound at the limits, where they change nothing.
  if (a.stepZoom) {
    // The sign is the direction, and 0 stands for a reset rather than for no step.
    map[I::zoomIn] = [step = a.stepZoom](const IntentValue&) { step(1); };
    map[I::zoomOut] = [step = a.stepZoom](const IntentValue&) { step(-1); };
    map[I::resetZoom] = [step = a.stepZoom](const IntentValue&) { step(0); };
  }
  // Editing intents need an editor that can be edited and a way to send to it; otherwise their
  // keys stay in shortcutMap but have no handler here.
  if (a.editor && a.editor->canEdit && a.editor->sendIntent) {
    const auto send = a.editor->sendIntent;
    // This helper may refer to the local map because it is used only before the return. The
    // handlers it stores outlive the call, so they take send and command by value.
    const auto editor = [&map, send](I intent, EditorCommand command) {
      map[intent] = [send, command](const IntentValue&) { send({command, std::nullopt}); };
    };
    editor(I::strike, EditorCommand::toggleStrike);
    editor(I::code, EditorCommand::toggleCode);
    editor(I::highlight, EditorCommand::openHighlightPicker);
    editor(I::link, EditorCommand::openLinkEditor);
    editor(I::turnIntoMenu, EditorCommand::openTurnIntoMenu);
    editor(I::moveBlockUp, EditorCommand::moveBlockUp);
    editor(I::moveBlockDown, EditorCommand::moveBlockDown);
    editor(I::toggleTask, EditorCommand::toggleTask);
    editor(I::duplicateBlock, EditorCommand::duplicateBlock);
    editor(I::deleteBlock, EditorCommand::deleteBlock);
    map[I::turnInto] = [send](const IntentValue& v) {
      // The index is converted straight to BlockType::Value, so the digits follow that type's
      // numbering: changing it would change what each digit produces. The type is sent by name, in
      // a string of its own.
      send({EditorCommand::turnInto, std::string(BlockType(BlockType::Value(v.index)).name())});
    };
  }
  return map;
}

}  // namespace WorkspaceShell

}  // namespace vellumo
