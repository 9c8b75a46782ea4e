#include "store/engine/cross_thread_call.h"

#include <QThreadPool>

namespace vellumo {

void startOnPool(std::function<void()> runnable) { QThreadPool::globalInstance()->start(std::move(runnable)); }

}  // namespace vellumo
