#include "platform/task_group.h"

#include <exception>
#include <utility>

#include "platform/detached_task.h"

namespace vellumo {

struct TaskGroup::State {
  std::size_t running = 0;
  std::vector<std::coroutine_handle<>> waiting;

  void finish() {
    if (--running > 0) return;
    auto waiters = std::move(waiting);
    waiting.clear();
    for (auto handle : waiters) handle.resume();
  }
};

namespace {

// Suspends until the group's next moment without a running task.
struct GroupIdle {
  std::shared_ptr<TaskGroup::State> state;
  bool await_ready() const noexcept { return state->running == 0; }
  void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
  void await_resume() const noexcept {}
};

QCoro::Task<void> counted(QCoro::Task<void> task, std::shared_ptr<TaskGroup::State> state) {
  std::exception_ptr failure;
  {
    QCoro::Task<void> run = std::move(task);
    try {
      co_await std::move(run);
    } catch (...) {
      failure = std::current_exception();
    }
  }  // The run's frame, and the collaborators it holds, end here.
  state->finish();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> untilIdle(std::shared_ptr<TaskGroup::State> state) {
  while (state->running > 0) {
    // Named: GCC 12 mishandles temporaries that live across a suspension.
    GroupIdle idle{state};
    co_await idle;
  }
}

}  // namespace

TaskGroup::TaskGroup() : state_(std::make_shared<State>()) {}

void TaskGroup::start(QCoro::Task<void> task, std::string area) const {
  ++state_->running;
  startDetached(counted(std::move(task), state_), std::move(area));
}

QCoro::Task<void> TaskGroup::settled() const { return untilIdle(state_); }

std::size_t TaskGroup::running() const { return state_->running; }

}  // namespace vellumo
