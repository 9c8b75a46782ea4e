// runSlashAction: carries out a chosen slash action on an open page's
// editor. Actions with a block type insert that block (with the type's
// default props) after the caret's block; the others hand over to the page
// screen's commands or insert text at the caret.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDateTime>
#include <QString>

#include "editor/engine/editor_controller.h"
#include "editor/input/slash_action.h"

namespace vellumo {

// The page screen's side of the actions that are more than a block. Every
// member may be empty (the action then does nothing past the caret moves).
struct SlashCommands {
  std::function<void()> closeGutterMenu;
  std::function<void()> insertCollection;
  std::function<void()> insertSubpage;
  std::function<void()> insertFiles;
  std::function<void()> insertImages;
  // The text "Today's date" inserts.
  std::function<QString()> todaysDate;
};

struct SlashRun {
  SlashAction action;
  // The typed "/" and query are deleted first (the typed-query menu).
  bool dismissQuery = false;
  // The caret is first put at the end of this block (the gutter's menu).
  std::optional<std::string> focusBlockUid;
};

// No editor: nothing happens.
void runSlashAction(EditorController* controller, const SlashRun& run, const SlashCommands& commands);

// The date as "yMMMMd" in the locale ("December 17, 2026" in English).
QString slashTodayText(const QDateTime& now, const std::string& localeName);

}  // namespace vellumo
