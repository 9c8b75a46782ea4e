#include "platform/background_pool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace vellumo {

QThreadPool& backgroundPool() {
  // Made on first use and never destroyed: work may still be queued while
  // the program exits.
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool();
    made->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    made->setObjectName(QStringLiteral("vellumo-background"));
    return made;
  }();
  return *pool;
}

}  // namespace vellumo
