/*
 * Keeps one process-wide flag and tells listeners when it changes, skipping those whose owner is
 * gone and dropping them afterwards.
 */
#include "kits/runtime/keyboard_mode.h"

namespace vellumo::kits {
namespace {

struct Listener {
  QPointer<QObject> owner;
  std::function<void(bool)> fn;
};

bool gOn = false;

std::vector<Listener>& listeners() {
  static std::vector<Listener> all;
  return all;
}

}  // namespace

bool KeyboardMode::isOn() { return gOn; }

void KeyboardMode::set(bool on) {
  if (on == gOn) return;
  gOn = on;
  // Loops over a copy, since a listener may call watch() and make the list reallocate.
  auto snapshot = listeners();
  for (auto& l : snapshot)
    if (l.owner) l.fn(on);
  std::erase_if(listeners(), [](const Listener& l) { return l.owner.isNull(); });
}

void KeyboardMode::watch(QObject* owner, std::function<void(bool)> listener) {
  listeners().push_back({QPointer<QObject>(owner), std::move(listener)});
}

}  // namespace vellumo::kits
