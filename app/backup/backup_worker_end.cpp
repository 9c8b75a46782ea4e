#include "backup/backup_worker_end.h"

#include <coroutine>
#include <utility>

#include "backup/background_task.h"

namespace vellumo {
namespace {

// Resumes its coroutine from the life's callback, unless the coroutine went
// first: the handle is held only by the awaiter (in the coroutine's frame),
// the callback sees it through a weak reference.
class WorkerEndAwaiter {
 public:
  explicit WorkerEndAwaiter(std::shared_ptr<WorkerLife> life) : life_(std::move(life)) {}

  bool await_ready() const { return !life_ || life_->hasEnded(); }
  void await_suspend(std::coroutine_handle<> handle) {
    *handle_ = handle;
    life_->onEnded([weak = std::weak_ptr<std::coroutine_handle<>>(handle_)] {
      auto waiting = weak.lock();
      if (waiting && *waiting) background_task_detail::resumeOnEventLoop(std::exchange(*waiting, {}));
    });
  }
  void await_resume() const {}

 private:
  std::shared_ptr<WorkerLife> life_;
  std::shared_ptr<std::coroutine_handle<>> handle_ = std::make_shared<std::coroutine_handle<>>();
};

}  // namespace

QCoro::Task<void> workerEnded(std::shared_ptr<WorkerLife> life) {
  WorkerEndAwaiter ended(std::move(life));
  co_await ended;
}

}  // namespace vellumo
