/*
 * Holds links that arrive before the application listens, then passes them on by signal.
 */
#include "platform/deep_link_source.h"

namespace vellumo {

DeepLinkSource& DeepLinkSource::instance() {
  static DeepLinkSource source;
  return source;
}

void DeepLinkSource::deliver(const QString& link) {
  if (listening_) {
    Q_EMIT linkArrived(link);
  } else if (!initial_) {
    initial_ = link;
  } else {
    waiting_.append(link);
  }
}

void DeepLinkSource::markListening() {
  if (listening_) return;
  // Set before emitting, so a link delivered from a slot is announced, not queued.
  listening_ = true;
  const QStringList waiting = std::exchange(waiting_, {});
  for (const QString& link : waiting) Q_EMIT linkArrived(link);
}

}  // namespace vellumo
