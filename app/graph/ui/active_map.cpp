/*
 * Holds the current controller and reports changes to the listeners through a zero-delay timer, so
 * that several attach and detach calls in a row end in one round.
 */
#include "graph/ui/active_map.h"

#include <QTimer>

#include <vector>

namespace vellumo {

void ActiveMapNotifier::attach(GraphController* controller) {
  if (controller == controller_) return;
  controller_ = controller;
  notifyAfterFrame();
}

void ActiveMapNotifier::detach(GraphController* controller) {
  if (controller != controller_ || !controller_) return;
  controller_ = nullptr;
  notifyAfterFrame();
}

int ActiveMapNotifier::listen(std::function<void()> listener) {
  const int id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ActiveMapNotifier::dispose() {
  disposed_ = true;
  listeners_.clear();
}

void ActiveMapNotifier::notifyAfterFrame() {
  if (notifyScheduled_ || disposed_) return;
  notifyScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    notifyScheduled_ = false;
    if (disposed_) return;
    // The round runs over copies, so a listener may listen or unlisten without breaking the
    // iteration; one removed during the round is still called in it.
    std::vector<std::function<void()>> round;
    for (const auto& [id, listener] : listeners_) round.push_back(listener);
    for (const auto& listener : round) listener();
  });
}

}  // namespace vellumo
