// CrossThreadCall: awaits a job that runs on another thread.
//
// The awaiting coroutine is resumed on its own thread (through its event
// loop) with the job's result or failure. Used for the database worker and
// for short-lived background work (file work, other connections).
#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/background_pool.h"
#include "platform/hand_over_target.h"

namespace vellumo {

// What a finished job hands back to the awaiting thread: work to run there
// before the awaiter resumes (after-commit callbacks), in order. A throwing
// entry stops the rest and becomes the awaiter's failure.
using HomeWork = std::vector<std::function<void()>>;

template <typename R>
class CrossThreadCall {
 public:
  using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
  // `job` runs on the other thread and gives the result plus the home work.
  using Job = std::function<R(HomeWork&)>;
  // `submit` hands a runnable to the other thread.
  using Submit = std::function<void(std::function<void()>)>;

  CrossThreadCall(Submit submit, Job job) : submit_(std::move(submit)), job_(std::move(job)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> handle) {
    auto state = state_;
    // Lives on the awaiting thread; deleting it after the resume also drops
    // the resume if that thread's event loop is gone. Its queue orders what
    // the job wrote before what the awaiter reads after it resumes.
    auto* home = new HandOverTarget();
    submit_([state, home, handle, job = std::move(job_)]() mutable {
      auto work = std::make_shared<HomeWork>();
      try {
        if constexpr (std::is_void_v<R>) {
          job(*work);
          state->value = true;
        } else {
          state->value.emplace(job(*work));
        }
      } catch (...) {
        state->error = std::current_exception();
      }
      // Nothing of the call stays with this thread once the awaiter may
      // resume: the job's captures go now, and the result travels home with
      // the only reference left here. So the last owner of a result (and of
      // a failure, which whoever catches it shares) is always the awaiting
      // thread, never this one after the awaiter has moved on.
      job = nullptr;
      home->post([state = std::move(state), home, handle, work = std::move(work)]() {
        if (!state->error) {
          try {
            for (auto& step : *work) step();
          } catch (...) {
            state->error = std::current_exception();
          }
        }
        home->deleteLater();
        handle.resume();
      });
    });
  }

  R await_resume() {
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<R>) return std::move(*state_->value);
  }

 private:
  struct State {
    std::optional<Value> value;
    std::exception_ptr error;
  };
  Submit submit_;
  Job job_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Hands `runnable` to `pool`.
void startOn(QThreadPool& pool, std::function<void()> runnable);
// Hands `runnable` to the program's background pool.
void startOnPool(std::function<void()> runnable);

// Runs `fn` on `pool` and awaits its result (or its failure, rethrown as
// it was thrown) on the calling thread, which needs an event loop.
template <typename F>
auto runOn(QThreadPool& pool, F fn) -> QCoro::Task<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  CrossThreadCall<R> call([pool = &pool](std::function<void()> runnable) { startOn(*pool, std::move(runnable)); },
                          [fn = std::move(fn)](HomeWork&) mutable -> R { return fn(); });
  co_return co_await call;
}

// Runs `fn` on the background pool and awaits its result: file work that
// must not block the UI thread (a copy through another connection, a probe).
template <typename F>
auto runInBackground(F fn) -> QCoro::Task<std::invoke_result_t<F>> {
  return runOn(backgroundPool(), std::move(fn));
}

}  // namespace vellumo
