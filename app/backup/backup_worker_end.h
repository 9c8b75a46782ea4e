// Awaiting the end of a background task's worker thread: a cancelled run
// settles at once while its worker may still be writing, and its work folder
// may be removed only once it has stopped.
#pragma once

#include <QCoroTask>

#include <memory>

namespace vellumo {

class WorkerLife;

// Completes once `life`'s worker has ended (at once when it has, or when
// `life` is null). UI thread only.
QCoro::Task<void> workerEnded(std::shared_ptr<WorkerLife> life);

}  // namespace vellumo
