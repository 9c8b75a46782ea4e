// The workspace's Help commands: About, Release notes and Credits as the
// app root shows them, Send feedback and Community through the app root
// where the build names their addresses, the keyboard shortcuts dialog
// and the guide page.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "shell/workspace_actions.h"

namespace vellumo {

class AppRootState;
class CreateGuidePage;
class PageActions;
class TaskScope;

namespace WorkspaceHelpCommands {

struct Services {
  // The dialogs and notices show over it; nothing opens once it is gone.
  QPointer<QWidget> view;
  // The app root the workspace is shown in; none: no About, Release notes,
  // Credits, feedback or community.
  AppRootState* root = nullptr;
  // The actions and the scope must outlive the commands, which share the
  // guide's maker; none of them: no guide.
  PageActions* actions = nullptr;
  std::shared_ptr<CreateGuidePage> guide;
  const TaskScope* scope = nullptr;
};

// Sets about, releaseNotes, credits, reportProblem, community,
// keyboardShortcuts and guide of `app` where they can run.
void bind(AppCommands& app, const Services& services);

}  // namespace WorkspaceHelpCommands
}  // namespace vellumo
