/*
 * Queues a callable on the background thread pool without waiting for it.
 */
#include "store/engine/cross_thread_call.h"

#include "platform/background_pool.h"

#include <QThreadPool>

namespace vellumo {

void startOnPool(std::function<void()> runnable) { backgroundPool().start(std::move(runnable)); }

}  // namespace vellumo
