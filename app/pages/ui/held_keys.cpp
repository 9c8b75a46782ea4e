/*
 * Queues printable key presses in keep() and replays them from release() as pairs of press and
 * release.
 */
#include "pages/ui/held_keys.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vellumo {

bool HeldKeys::keep(const QKeyEvent& press) {
  // The empty check must come before front(), which needs a character.
  if (press.type() != QEvent::KeyPress || press.text().isEmpty() || !press.text().front().isPrint()) return false;
  if (press.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  keys_.push_back({press.key(), press.modifiers(), press.text()});
  return true;
}

void HeldKeys::release(const QWidget& window) {
  // Emptied before sending, so a key handler that calls back in finds a fresh queue.
  const std::vector<Key> keys = std::exchange(keys_, {});
  for (const Key& key : keys) {
    QWidget* target = window.focusWidget();
    // Without a focus widget the remaining keys are dropped.
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &press);
    QKeyEvent up(QEvent::KeyRelease, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &up);
  }
}

}  // namespace vellumo
