// PendingTask: starts a task without waiting for it, so that a test can
// move its clock or its fake service while the task runs. `done` once the
// task has ended; `failure` holds the `Failure` it ended with, if it did.
#pragma once

#include <optional>
#include <utility>

#include <QCoroTask>

namespace vellumo::testing {

template <typename Failure>
class PendingTask {
 public:
  template <typename T>
  explicit PendingTask(QCoro::Task<T> task) : running_(watch(std::move(task))) {}
  PendingTask(const PendingTask&) = delete;
  PendingTask& operator=(const PendingTask&) = delete;

  bool done = false;
  std::optional<Failure> failure;

 private:
  template <typename T>
  QCoro::Task<void> watch(QCoro::Task<T> task) {
    try {
      co_await std::move(task);
    } catch (const Failure& error) {
      failure = error;
    }
    done = true;
  }

  QCoro::Task<void> running_;
};

}  // namespace vellumo::testing
