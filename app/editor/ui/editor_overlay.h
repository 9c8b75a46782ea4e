// Where the page editor's floating pieces (menus, toolbar) live and whose
// delays they use.
#pragma once

#include <QTextEdit>

#include "editor/engine/editor_controller.h"
#include "platform/timer_source.h"

namespace vellumo {

// The view's window, where a menu may reach past the view's edges; the
// viewport when the view is a window of its own.
inline QWidget* editorOverlay(QTextEdit& view) {
  QWidget* window = view.window();
  return window == &view ? view.viewport() : window;
}

// The editor host's timers; the Qt timers when it has none.
inline TimerSource& editorTimers(EditorController& controller) {
  return controller.host().timers != nullptr ? *controller.host().timers : QtTimerSource::instance();
}

}  // namespace vellumo
