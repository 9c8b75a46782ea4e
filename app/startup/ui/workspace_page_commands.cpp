#include "startup/ui/workspace_page_commands.h"

#include "l10n/app_localizations.h"
#include "pages/page_actions.h"
#include "platform/task_scope.h"

namespace vellumo::WorkspacePageCommands {
namespace {

// The action's own notices tell how it went; its answer is not needed.
template <typename T>
QCoro::Task<void> answerIgnored(QCoro::Task<T> task) {
  co_await std::move(task);
}

// A command that runs `act` on the page in `scope`, under `area` in the log.
template <typename Act>
PageCommand running(const TaskScope& scope, const char* area, Act act) {
  return [&scope, area, act](const Page& page) { scope.start(answerIgnored(act(page)), area); };
}

}  // namespace

void bind(AppCommands& commands, PageActions& actions, const TaskScope& scope, QPointer<QObject> view) {
  PageActions* a = &actions;
  commands.togglePin = running(scope, "pin", [a, view](const Page& page) { return a->togglePin(view, page); });
  commands.moveTo = running(scope, "move", [a, view](const Page& page) { return a->moveTo(view, page); });
  commands.duplicate = running(scope, "duplicate", [a, view](const Page& page) { return a->duplicate(view, page); });
  commands.archive = running(scope, "archive", [a, view](const Page& page) { return a->archive(view, page); });
  commands.restoreArchived =
      running(scope, "archive", [a, view](const Page& page) { return a->unarchive(view, page); });
  commands.moveToTrash = running(scope, "trash", [a, view](const Page& page) { return a->moveToTrash(view, page); });
  commands.newSubpage = running(scope, "pages", [a, view](const Page& page) { return a->newSubpage(view, page); });
  commands.copyLink = [a, view](const Page& page) { a->copyLink(view, page); };
  // The new-collection dialog proposes the page on screen as the place.
  commands.newCollection = [a, view, &scope](const std::optional<Page>&) {
    if (!view) return;
    std::string firstView = AppLocalizations::of(view.data()).defaultTableViewName().toStdString();
    scope.start(answerIgnored(a->newCollection(view, std::move(firstView))), "collections");
  };
}

}  // namespace vellumo::WorkspacePageCommands
