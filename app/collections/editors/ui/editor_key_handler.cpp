#include "collections/editors/ui/editor_key_handler.h"

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include "collections/editors/editor_key_rules.h"
#include "kits/tessary/ty_platform.h"

namespace vellumo {
namespace {

EditorKeyName nameOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return EditorKeyName::enter;
    case Qt::Key_Escape:
      return EditorKeyName::escape;
    case Qt::Key_Up:
      return EditorKeyName::up;
    case Qt::Key_Down:
      return EditorKeyName::down;
    default:
      return EditorKeyName::other;
  }
}

// Qt on macOS reports Command as Control; elsewhere an Apple look (a theme
// that presents the Apple platform) takes the Meta key for Command.
bool platformModifierHeld(const QKeyEvent& key, bool apple) {
#if defined(Q_OS_MACOS)
  (void)apple;
  return key.modifiers() & Qt::ControlModifier;
#else
  return key.modifiers() & (apple ? Qt::MetaModifier : Qt::ControlModifier);
#endif
}

}  // namespace

EditorKeyHandler::EditorKeyHandler(QObject* input, EditorKeyActions actions)
    : QObject(input), actions_(std::move(actions)) {
  input->installEventFilter(this);
}

EditorKeyHandler* EditorKeyHandler::wrap(QObject* input, EditorKeyActions actions) {
  return new EditorKeyHandler(input, std::move(actions));
}

bool EditorKeyHandler::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::InputMethod) {
    composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    return false;
  }
  if (event->type() == QEvent::FocusOut) {
    composing_ = false;
    return false;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  EditorKeyPress press;
  press.key = nameOf(key->key());
  if (press.key == EditorKeyName::other) return false;
  press.repeat = key->isAutoRepeat();
  press.composing = composing_;
  press.shift = key->modifiers() & Qt::ShiftModifier;
  press.platformModifier = platformModifierHeld(*key, kits::TyPlatform::isApple(watched));
  // Enter and Escape that reach the input while a composition is shown
  // belong to it: they never travel on to close the popover around it.
  if (press.composing && (press.key == EditorKeyName::enter || press.key == EditorKeyName::escape)) {
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    return true;
  }
  std::function<void()>* action = nullptr;
  switch (editorKeyFor(press)) {
    case EditorKey::enter: action = &actions_.onEnter; break;
    case EditorKey::shiftEnter: action = &actions_.onShiftEnter; break;
    case EditorKey::modEnter: action = &actions_.onModEnter; break;
    case EditorKey::escape: action = &actions_.onEscape; break;
    case EditorKey::up: action = &actions_.onUp; break;
    case EditorKey::down: action = &actions_.onDown; break;
    case EditorKey::none: break;
  }
  if (!action || !*action) return false;
  // Claim the key before any shortcut of the window sees it.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  const auto run = *action;  // the action may close the editor and this handler
  run();
  return true;
}

}  // namespace vellumo
