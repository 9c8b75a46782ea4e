// StateHolder<State>: the one shape of every state holder.
//
// A state holder turns events into immutable states and tells its
// listeners. Its header declares plain structs: the `State` it holds and
// one struct per event, each sent with an overload of `send`. It needs no
// widget; tests send events and read state() without a window.
//
//   struct CounterState { int count = 0; bool operator==(const CounterState&) const = default; };
//   struct CounterAdd { int by = 1; };
//
//   class Counter : public StateHolder<CounterState> {
//    public:
//     QCoro::Task<void> send(CounterAdd event) {
//       int stored = co_await scope().await([&] { return store_.add(event.by); });
//       setState({.count = stored});
//     }
//   };
//
//   Counter counter;
//   Subscription sub = counter.subscribe([](const CounterState& s) { show(s.count); });
//
// setState() notifies only when the new state differs from the current one
// (for a State with operator==; without one every setState notifies). Listeners run in subscription order on the
// holder's thread; one may end its own or another's subscription, or
// subscribe a new one (which hears from the next state on), while being told.
// The holder's scope() ends when the holder is destroyed: awaits through it
// never resume into a destroyed holder (see TaskScope). UI thread only.
#pragma once

#include <concepts>

#include "platform/listeners.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

template <typename State>
class StateHolder {
 public:
  using Listener = typename Listeners<State>::Listener;

  StateHolder(const StateHolder&) = delete;
  StateHolder& operator=(const StateHolder&) = delete;

  const State& state() const { return state_; }

  // `listener` hears every later state (not the current one: read state()).
  // Keep the subscription; the listener is removed when it ends, and a
  // subscription outliving the holder ends with nothing to do.
  [[nodiscard]] Subscription subscribe(Listener listener) { return listeners_.add(std::move(listener)); }

 protected:
  explicit StateHolder(State initial = State{}) : state_(std::move(initial)) {}
  ~StateHolder() { scope_.end(); }

  // Makes `next` the state and tells the listeners, unless it equals the
  // current state.
  void setState(State next) {
    if constexpr (std::equality_comparable<State>) {
      if (next == state_) return;
    }
    state_ = std::move(next);
    notify();
  }
  // Tells the listeners the current state again (after a change made in place).
  void notify() { listeners_.tell(state_); }
  // Mutable access for holders that build the next state in place; call
  // notify() afterwards.
  State& mutableState() { return state_; }

  TaskScope& scope() { return scope_; }
  const TaskScope& scope() const { return scope_; }

 private:
  State state_;
  Listeners<State> listeners_;
  TaskScope scope_;
};

}  // namespace vellumo
