/*
 * Maps event types seen at the application object onto the KeyboardMode flag. Until that object
 * exists ensureInstalled() returns without doing anything, so a later call can still install the
 * filter.
 */
#include "kits/runtime/ui/global_input_handlers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include "kits/runtime/keyboard_mode.h"

namespace vellumo::kits {
namespace {

class InputModeFilter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      // Qt sends ShortcutOverride ahead of the key press, and a key taken as a shortcut may never
      // arrive as KeyPress.
      case QEvent::ShortcutOverride:
        KeyboardMode::set(true);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TabletPress:
      case QEvent::TouchBegin:
        KeyboardMode::set(false);
        break;
      default:
        break;
    }
    return false;
  }
};

InputModeFilter* gFilter = nullptr;

}  // namespace

void GlobalInputHandlers::ensureInstalled() {
  if (gFilter || !QCoreApplication::instance()) return;
  gFilter = new InputModeFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(gFilter);
}

bool GlobalInputHandlers::isInstalled() { return gFilter != nullptr; }

}  // namespace vellumo::kits
