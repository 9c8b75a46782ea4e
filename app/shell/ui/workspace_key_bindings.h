// WorkspaceKeyBindings: the workspace's key combinations on a real window.
//
// One shortcut per binding of the shortcut map lives as long as the window;
// setHandlers hands over the handlers of the current state, and a binding
// without a handler is disabled, so that its keys fall through to whatever
// else takes them (an editor, a text field).
#pragma once

#include <map>
#include <vector>

#include <QKeySequence>
#include <QObject>

#include "shell/workspace_shortcuts.h"

class QShortcut;
class QWidget;

namespace vellumo {

// No Q_OBJECT: it declares no signals or slots; the shortcuts call lambdas.
class WorkspaceKeyBindings : public QObject {
 public:
  // Binds every combination of `map` on `window` (the window and all its
  // children); the window owns the shortcuts.
  WorkspaceKeyBindings(QWidget* window, const std::vector<ShortcutBinding>& map, bool applePlatform,
                       bool macHost = kits::TyKeyCombo::kMacHost);

  // The handlers of the current state; intents missing here do nothing and
  // let their keys pass.
  void setHandlers(std::map<ShortcutIntent, IntentHandler> handlers);

  // The shortcuts enabled now (for tests and diagnostics).
  int enabledCount() const;

 private:
  void run(const IntentValue& intent);

  std::vector<std::pair<IntentValue, QShortcut*>> shortcuts_;
  std::map<ShortcutIntent, IntentHandler> handlers_;
};

}  // namespace vellumo
