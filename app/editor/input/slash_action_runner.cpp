/*
 * Turns one picked menu action into editor intents or a call to a page command. The preparatory
 * steps come first and in a fixed order: close the gutter menu, move the caret, delete the typed
 * query. The action itself then works from the caret they leave.
 */
#include "editor/input/slash_action_runner.h"

#include "l10n/date_formats.h"

namespace vellumo {

namespace {

void callSlashCommand(const std::function<void()>& command) {
  if (command) command();
}

}  // namespace

void runSlashAction(EditorController* controller, const SlashRun& run, const SlashCommands& commands) {
  if (controller == nullptr) return;
  callSlashCommand(commands.closeGutterMenu);
  if (run.focusBlockUid) controller->handleIntent(FocusBlockEndIntent{*run.focusBlockUid});
  if (run.dismissQuery) controller->handleIntent(DismissQueryIntent{});
  switch (run.action) {
    case SlashAction::collection: callSlashCommand(commands.insertCollection); return;
    case SlashAction::subpage: callSlashCommand(commands.insertSubpage); return;
    case SlashAction::file: callSlashCommand(commands.insertFiles); return;
    case SlashAction::image: callSlashCommand(commands.insertImages); return;
    case SlashAction::mention: controller->handleIntent(InsertTextIntent{"[["}); return;
    case SlashAction::today:
      if (commands.todaysDate) controller->handleIntent(InsertTextIntent{commands.todaysDate().toStdString()});
      return;
    default: break;
  }
  // Dereferenced without a check: an action with no block type must have returned from the switch
  // above, so a new one of that kind needs its own case there.
  const BlockType type = *slashActionInfo(run.action).blockType;
  controller->handleIntent(InsertBlockIntent{BlockSpec::forType(type, 0, {}, type.defaultProps())});
}

QString slashTodayText(const QDateTime& now, const std::string& localeName) {
  return DateFormats::shared().formatSkeleton(now, "yMMMMd", localeName);
}

}  // namespace vellumo
