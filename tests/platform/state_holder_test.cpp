/*
 * Tests a state container that tells its subscribers of each changed state and ends their
 * subscriptions through handles. Counter supplies a direct setter and a coroutine load that waits
 * on a hand-opened gate before setting the state. The tests change subscriptions, or destroy the
 * holder, in the middle of a notification round or a pending load, where stale references would do
 * harm.
 */
#include "platform/state_holder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/manual_gate.h"

namespace vellumo {
namespace {

using testing::ManualGate;

struct CounterState {
  int count = 0;
  bool operator==(const CounterState&) const = default;
};
struct CounterSet {
  int to = 0;
};
struct CounterLoad {};

class Counter : public StateHolder<CounterState> {
 public:
  // The gate may be null as long as no CounterLoad is sent, since only that path dereferences it.
  explicit Counter(ManualGate<int>* gate = nullptr) : gate_(gate) {}
  void send(CounterSet event) { setState({.count = event.to}); }
  QCoro::Task<void> send(CounterLoad) {
    const int loaded = co_await scope().await([&] { return gate_->wait(); });
    setState({.count = loaded});
  }

 private:
  ManualGate<int>* gate_;
};

TEST(StateHolderTest, ListenersHearEachChangedStateInOrderUntilTheirSubscriptionEnds) {
  Counter counter;
  std::vector<std::string> heard;
  Subscription first = counter.subscribe([&](const CounterState& s) { heard.push_back("a" + std::to_string(s.count)); });
  Subscription second = counter.subscribe([&](const CounterState& s) { heard.push_back("b" + std::to_string(s.count)); });
  counter.send(CounterSet{1});
  counter.send(CounterSet{1});  // equal: nobody is told
  first.reset();
  counter.send(CounterSet{2});
  {
    // Moving the handle keeps the listener subscribed; it ends when moved leaves the block.
    // Listener b therefore hears 3 but not 4.
    Subscription moved = std::move(second);
    counter.send(CounterSet{3});
  }
  counter.send(CounterSet{4});
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "b2", "b3"}));
  EXPECT_EQ(counter.state().count, 4);
}

TEST(StateHolderTest, ListenersMayChangeSubscriptionsWhileBeingTold) {
  Counter counter;
  std::vector<std::string> heard;
  Subscription late;
  Subscription second;
  Subscription first = counter.subscribe([&](const CounterState& s) {
    heard.push_back("a" + std::to_string(s.count));
    second.reset();  // ends a listener not yet told in this round
    // A listener added during a round is first told in the next one, hence late2 without late1.
    // The active() check keeps the second round from subscribing again.
    if (!late.active()) late = counter.subscribe([&](const CounterState& t) { heard.push_back("late" + std::to_string(t.count)); });
  });
  second = counter.subscribe([&](const CounterState& s) { heard.push_back("b" + std::to_string(s.count)); });
  counter.send(CounterSet{1});
  counter.send(CounterSet{2});
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "a2", "late2"}));
}

TEST(StateHolderTest, SubscriptionsAndListenersSurviveTheHolderGoing) {
  auto counter = std::make_unique<Counter>();
  int told = 0;
  Subscription keep = counter->subscribe([&](const CounterState&) { ++told; });
  // Listeners are told in subscription order: keep counts once, this one destroys the holder, and
  // after is never reached, so told stays at 1.
  Subscription destroyer = counter->subscribe([&](const CounterState&) { counter.reset(); });
  Subscription after = counter->subscribe([&](const CounterState&) { ++told; });
  counter->send(CounterSet{1});  // the second listener destroys the holder mid-round
  EXPECT_EQ(counter, nullptr);
  EXPECT_EQ(told, 1);
  keep.reset();  // its holder is gone: nothing to end
  EXPECT_FALSE(keep.active());
}

TEST(StateHolderTest, AHolderDestroyedWhileItsLoadIsPendingIsNeverTouched) {
  ManualGate<int> gate;
  auto counter = std::make_unique<Counter>(&gate);
  int told = 0;
  Subscription sub = counter->subscribe([&](const CounterState&) { ++told; });
  bool ended = false;
  // The closure captures nothing and takes references as parameters, because the coroutine frame
  // keeps its parameters while the temporary closure dies at the end of this statement.
  auto load = [](Counter& c, bool& endedFlag) -> QCoro::Task<void> {
    try {
      co_await c.send(CounterLoad{});
    } catch (const ScopeEnded&) {
      endedFlag = true;
    }
  }(*counter, ended);
  // The order matters: the holder goes while the load waits, and opening the gate then resumes the
  // coroutine, which must leave through ScopeEnded before it reaches setState.
  counter.reset();
  gate.open(9);
  EXPECT_TRUE(ended);
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace vellumo
