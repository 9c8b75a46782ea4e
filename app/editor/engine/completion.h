// Completion: a one-shot event that coroutines can wait for.
//
// Waiters resume, in the order they came, inside complete(); waiting on a
// completed Completion does not suspend. Single-threaded (the UI thread).
#pragma once

#include <coroutine>
#include <vector>

namespace vellumo {

class Completion {
 public:
  Completion() = default;
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;
  bool isDone() const { return done_; }
  void complete() {
    done_ = true;
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto waiter : waiters) waiter.resume();
  }

  struct Wait {
    Completion& completion;
    bool await_ready() const noexcept { return completion.done_; }
    void await_suspend(std::coroutine_handle<> waiter) { completion.waiters_.push_back(waiter); }
    void await_resume() const noexcept {}
  };
  Wait wait() { return Wait{*this}; }

 private:
  bool done_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace vellumo
