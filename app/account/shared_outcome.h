// SharedOutcome<T>: one result that any number of coroutines wait for. The
// first caller starts the work and settles the outcome; later callers join
// with wait() and get the same value or the same failure. Waiters resume
// in the order they joined, inside settle(). UI thread only.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vellumo {

template <typename T>
class SharedOutcome {
 public:
  SharedOutcome() : state_(std::make_shared<State>()) {}

  bool settled() const { return state_->settled; }

  void settle(T value) {
    state_->value = std::move(value);
    finish();
  }
  void fail(std::exception_ptr failure) {
    state_->failure = std::move(failure);
    finish();
  }

  auto wait() const { return Awaiter{state_}; }

 private:
  struct State {
    bool settled = false;
    std::optional<T> value;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->settled; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    T await_resume() const {
      if (state->failure) std::rethrow_exception(state->failure);
      return *state->value;
    }
  };

  void finish() {
    // Held here: a resumed waiter may drop the last other reference.
    auto state = state_;
    state->settled = true;
    auto waiters = std::move(state->waiters);
    for (auto waiter : waiters) waiter.resume();
  }

  std::shared_ptr<State> state_;
};

}  // namespace vellumo
