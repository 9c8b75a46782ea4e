/*
 * Watches the whole application for ShortcutOverride events and runs the bound action when the
 * event's receiver is the area or a widget inside it. Bindings are compared by the key combination
 * they resolve to on the area's platform, both when one is added and when a key arrives.
 */
#include "kits/tessary/ui/ty_shortcut_scope.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "kits/tessary/ty_platform.h"

namespace vellumo::kits {

TyShortcutScope::TyShortcutScope(QWidget* area) : QObject(area), area_(area) { qApp->installEventFilter(this); }

void TyShortcutScope::bind(const TyShortcut& shortcut, std::function<void()> action) {
  const FwTargetPlatform platform = TyPlatform::of(area_);
  std::erase_if(bindings_, [&](const Binding& b) {
    return b.shortcut.activatorFor(platform) == shortcut.activatorFor(platform);
  });
  bindings_.push_back({shortcut, std::move(action)});
}

bool TyShortcutScope::eventFilter(QObject* watched, QEvent* event) {
  // Shortcuts win over the focused widget's own keys, like the toolkit's.
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* focus = qobject_cast<QWidget*>(watched);
  if (!focus || !(focus == area_ || area_->isAncestorOf(focus))) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const FwTargetPlatform platform = TyPlatform::of(area_);
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
    if (!it->shortcut.activatorFor(platform).matches(*key)) continue;
    // A copy, because the action may call bind() and so change the vector that holds it. An entry
    // with an empty action still claims the event.
    const auto action = it->action;
    event->accept();
    if (action) action();
    return true;
  }
  return false;
}

}  // namespace vellumo::kits
