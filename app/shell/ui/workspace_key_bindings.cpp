#include "shell/ui/workspace_key_bindings.h"

#include <QShortcut>
#include <QWidget>

namespace vellumo {

WorkspaceKeyBindings::WorkspaceKeyBindings(QWidget* window, const std::vector<ShortcutBinding>& map,
                                           bool applePlatform, bool macHost)
    : QObject(window) {
  for (const auto& binding : map) {
    auto* shortcut = new QShortcut(binding.keys.activatorFor(applePlatform).keySequence(macHost), window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    shortcut->setEnabled(false);
    const IntentValue intent = binding.intent;
    connect(shortcut, &QShortcut::activated, this, [this, intent] { run(intent); });
    // The keypad's keys also match their main-key twins bound to the same
    // command; Qt calls that ambiguous, yet either way means the command.
    connect(shortcut, &QShortcut::activatedAmbiguously, this, [this, intent] { run(intent); });
    shortcuts_.emplace_back(intent, shortcut);
  }
}

void WorkspaceKeyBindings::setHandlers(std::map<ShortcutIntent, IntentHandler> handlers) {
  handlers_ = std::move(handlers);
  for (const auto& [intent, shortcut] : shortcuts_) shortcut->setEnabled(handlers_.count(intent.intent) > 0);
}

int WorkspaceKeyBindings::enabledCount() const {
  int count = 0;
  for (const auto& entry : shortcuts_) count += entry.second->isEnabled() ? 1 : 0;
  return count;
}

void WorkspaceKeyBindings::run(const IntentValue& intent) {
  const auto it = handlers_.find(intent.intent);
  if (it == handlers_.end()) return;
  // A copy: the handler may change the state, and the state new handlers.
  const IntentHandler handler = it->second;
  handler(intent);
}

}  // namespace vellumo
