// ManualGate<T>: a task that stays pending until the test opens the gate.
//
// wait() gives a task that finishes when open(value) or fail(error) is
// called; every waiter gets the same outcome. Waiters resume inside open()
// or fail(), on the test's thread. A gate destroyed while waited on leaves
// its waiters pending (their frames are freed with their tasks).
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <vector>

#include <QCoroTask>

namespace vellumo::testing {

template <typename T>
class ManualGate {
 public:
  QCoro::Task<T> wait() {
    co_await Awaiter{this};
    if (failure_) std::rethrow_exception(failure_);
    co_return *value_;
  }
  void open(T value) {
    value_ = std::move(value);
    release();
  }
  void fail(std::exception_ptr error) {
    failure_ = std::move(error);
    release();
  }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  struct Awaiter {
    ManualGate* gate;
    bool await_ready() const { return gate->done_; }
    void await_suspend(std::coroutine_handle<> handle) { gate->waiting_.push_back(handle); }
    void await_resume() const {}
  };
  void release() {
    done_ = true;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto handle : waiting) handle.resume();
  }

  std::vector<std::coroutine_handle<>> waiting_;
  std::optional<T> value_;
  std::exception_ptr failure_;
  bool done_ = false;
};

}  // namespace vellumo::testing
