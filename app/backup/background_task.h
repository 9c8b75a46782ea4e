// BackgroundTask: runs one function on a fresh worker thread with progress
// reports and cancellation, and awaits its result on the UI thread.
//
//   CancelToken cancel;  // the progress dialog's cancel calls cancel.cancel()
//   BackupManifest manifest = co_await scope.await([&] {
//     return BackgroundTask::run([job](const BackgroundWork& work) {
//       return BackupArchive::write(job, work.progressSink(), work.cancelledCheck());
//     }, "backup", [handle](double v) { handle->update(v); }, &cancel);
//   });
//
// The function and everything it captures must be plain data (paths, values,
// no open handles, no UI object): it runs on another thread. Progress, the
// result and a failure reach the UI thread as messages; a failure keeps its
// type (a BackupException keeps its problem). Cancelling settles the result
// as cancelled at once, and tells the worker to stop at its next check:
// a thread cannot be stopped from outside, so the function polls
// isCancelled() between its steps and removes what it wrote itself. A worker
// that ends without a result or failure (it was ended from inside) gives a
// std::logic_error "worker_exit", never a hang.
#pragma once

#include <QCoroTask>
#include <QThread>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "backup/backup_exception.h"
#include "backup/cancel_token.h"
#include "platform/hand_over_target.h"

namespace vellumo {

// What the function sees of its run, on its worker thread.
class BackgroundWork {
 public:
  BackgroundWork(std::function<void(double)> send, std::shared_ptr<const std::atomic<bool>> stop)
      : send_(std::move(send)), stop_(std::move(stop)) {}
  // Sends a progress value to the runner.
  void progress(double value) const { send_(value); }
  bool isCancelled() const { return stop_->load(std::memory_order_relaxed); }
  // The two as callables, for the blocking writers and readers.
  std::function<void(double)> progressSink() const { return send_; }
  std::function<bool()> cancelledCheck() const {
    return [stop = stop_] { return stop->load(std::memory_order_relaxed); };
  }

 private:
  std::function<void(double)> send_;
  std::shared_ptr<const std::atomic<bool>> stop_;
};

// Tells the UI thread when a run's worker thread has really ended, which can
// be after a cancelled run has settled: what the worker was writing may be
// removed only then. UI thread only.
class WorkerLife {
 public:
  bool hasEnded() const { return ended_; }
  // Runs `callback` once the worker has ended (at once when it has).
  void onEnded(std::function<void()> callback);
  void markEnded();

 private:
  bool ended_ = false;
  std::vector<std::function<void()>> callbacks_;
};

namespace background_task_detail {

// Starts `body` on a new thread named `name`. The body's last act posts
// reapWorker(QThread::currentThread()) to the starting thread, which joins
// and deletes the thread and with it the body.
void startWorker(const std::string& name, std::function<void()> body);
void reapWorker(QThread* thread);

// Resumes `handle` on the next turn of the calling thread's event loop:
// never from inside whoever settled (a cancel button's handler, a message of
// the worker).
void resumeOnEventLoop(std::coroutine_handle<> handle);

// The UI-side state of one run: settled once, by the first of result,
// failure, worker exit or cancel.
template <typename R>
struct Settlement {
  using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
  std::optional<Value> value;
  std::exception_ptr error;
  bool settled = false;
  std::coroutine_handle<> waiting;
  std::function<void(double)> onProgress;

  void settle(std::optional<Value> v, std::exception_ptr e) {
    if (settled) return;
    settled = true;
    value = std::move(v);
    error = std::move(e);
    if (auto handle = std::exchange(waiting, {})) resumeOnEventLoop(handle);
  }

  struct Awaiter {
    std::shared_ptr<Settlement> state;
    bool await_ready() const noexcept { return state->settled; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiting = handle; }
    R await_resume() {
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (!std::is_void_v<R>) return std::move(*state->value);
    }
  };
};


// Runs `body` and gives what it threw, if anything. The unwinding of a
// thread that is ended from inside (pthread_exit) is no failure of the
// body: it passes on, and the exit notice tells the runner.
std::exception_ptr runCapturing(const std::function<void()>& body);

// Sends `exit` when the worker's body ends by any path, a forced unwind of
// the thread included.
struct ExitNotice {
  std::function<void()> send;
  ~ExitNotice() { send(); }
};

}  // namespace background_task_detail

struct BackgroundTask {
  // Runs `fn(const BackgroundWork&)` on a new worker named `workerName` and
  // gives its result. `onProgress` runs on the UI thread for each progress
  // message until the result is settled. `cancel` (may be null) must outlive
  // the run; cancelled before the call, no worker starts. `life` (may be
  // null) hears when the worker thread has ended (at once when none
  // started).
  template <typename F>
  static auto run(F fn, std::string workerName, std::function<void(double)> onProgress = {},
                  CancelToken* cancel = nullptr, std::shared_ptr<WorkerLife> life = nullptr)
      -> QCoro::Task<std::invoke_result_t<F&, const BackgroundWork&>> {
    using R = std::invoke_result_t<F&, const BackgroundWork&>;
    using State = background_task_detail::Settlement<R>;
    if (cancel && cancel->isCancelled()) {
      // No worker starts, so none is left to wait for.
      if (life) life->markEnded();
      throw BackupException(BackupProblem::cancelled);
    }

    auto state = std::make_shared<State>();
    state->onProgress = std::move(onProgress);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // Messages run on this thread through `home`; they reach the state and
    // the life only while these still exist.
    std::shared_ptr<HandOverTarget> home(new HandOverTarget(), [](HandOverTarget* target) { target->deleteLater(); });
    std::weak_ptr<State> weakState = state;
    std::weak_ptr<WorkerLife> weakLife = life;

    CancelToken::CallbackId handler = 0;
    if (cancel) {
      handler = cancel->addCallback([weakState, stop] {
        stop->store(true, std::memory_order_relaxed);
        if (auto s = weakState.lock()) s->settle(std::nullopt, std::make_exception_ptr(BackupException(BackupProblem::cancelled)));
      });
    }

    auto send = [home, weakState](double value) {
      home->post([weakState, value] {
        auto s = weakState.lock();
        if (s && !s->settled && s->onProgress) s->onProgress(value);
      });
    };
    background_task_detail::startWorker(
        workerName, [fn = std::move(fn), home, weakState, weakLife, stop, send = std::move(send)]() mutable {
          background_task_detail::ExitNotice exit{[home, weakState, weakLife, self = QThread::currentThread()] {
            home->post([weakState, weakLife, self] {
              if (auto s = weakState.lock()) s->settle(std::nullopt, std::make_exception_ptr(std::logic_error("worker_exit")));
              background_task_detail::reapWorker(self);
              if (auto l = weakLife.lock()) l->markEnded();
            });
          }};
          const BackgroundWork work(send, stop);
          std::optional<typename State::Value> value;
          const std::exception_ptr error = background_task_detail::runCapturing([&] {
            if constexpr (std::is_void_v<R>) {
              fn(work);
              value = true;
            } else {
              value.emplace(fn(work));
            }
          });
          home->post([weakState, value = std::move(value), error]() mutable {
            if (auto s = weakState.lock()) s->settle(std::move(value), error);
          });
        });

    struct Cleanup {
      CancelToken* cancel;
      CancelToken::CallbackId handler;
      ~Cleanup() {
        if (cancel && handler) cancel->removeCallback(handler);
      }
    } cleanup{cancel, handler};
    typename State::Awaiter settled{state};
    co_return co_await settled;
  }
};

}  // namespace vellumo
