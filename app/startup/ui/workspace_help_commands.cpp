/*
 * Fills in the Help entries of the workspace's commands, each only if what it needs is there. The
 * shortcuts and the guide depend on the view and the page services, the others on the app root.
 */
#include "startup/ui/workspace_help_commands.h"

#include "l10n/vellumo_core_localizations.h"
#include "pages/guide_page.h"
#include "platform/task_scope.h"
#include "shell/ui/shell_texts_at.h"
#include "shell/ui/shortcuts_dialog.h"
#include "startup/app_root_state.h"

namespace vellumo::WorkspaceHelpCommands {
namespace {

QCoro::Task<void> openGuide(PageActions* actions, std::shared_ptr<CreateGuidePage> guide, QPointer<QObject> view) {
  // The view is held weakly and may have gone before the task runs; the texts are looked up from
  // it, so this check comes first.
  if (!view) co_return;
  const VellumoCoreLocalizations texts = VellumoCoreLocalizations::of(view.data());
  auto made = GuidePage::createAndOpen(*actions, *guide, view, texts);
  co_await std::move(made);
}

}  // namespace

void bind(AppCommands& app, const Services& services) {
  const QPointer<QWidget> view = services.view;
  app.keyboardShortcuts = [view] {
    if (view) WorkspaceShell::showShortcuts(view, shellTextsAt(view));
  };
  if (services.actions && services.guide && services.scope) {
    app.guide = [actions = services.actions, guide = services.guide, scope = services.scope, view] {
      // The task keeps the maker until the page is made.
      scope->start(openGuide(actions, guide, QPointer<QObject>(view.data())), "guide");
    };
  }
  AppRootState* root = services.root;
  // Without a root the commands below keep the value they had, while those bound above still work.
  if (!root) return;
  // The root outlives the workspace it shows.
  app.about = [root] { root->about(); };
  app.releaseNotes = [root] { root->releaseNotes(); };
  app.credits = [root] { root->credits(); };
  if (root->canSendFeedback()) app.reportProblem = [root] { root->sendFeedback(); };
  if (root->canOpenCommunity()) app.community = [root] { root->openCommunity(); };
}

}  // namespace vellumo::WorkspaceHelpCommands
