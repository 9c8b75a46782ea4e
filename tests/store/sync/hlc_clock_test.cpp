// The hybrid logical clock: stamps, learning from remote stamps and from the
// server's time, restoring, the legacy text forms, and stamps taken from
// several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/engine/hlc_clock.h"
#include "store/engine/hlc_text.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

// Both device ids are 32 lowercase hex digits, the length and letter case that HlcText::isValid
// accepts in the cases further down.
constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";
constexpr const char* kRemote = "fedcba9876543210fedcba9876543210";
// The device part that normalize puts into a converted legacy text and into a fallback stamp, as
// the last script expects.
const std::string kZeros(32, '0');

// The manual clock's start, in ms.
constexpr std::int64_t W = 1768478400000;

// Expected texts come from HlcTimestamp's own formatter, so the scripts test the clock's numbers
// and not the layout. The layout is pinned once, as a literal text, in the ordering test below.
std::string stamp(std::int64_t wall, unsigned counter, const std::string& device = kDevice) {
  return HlcTimestamp{wall, counter, device}.toString();
}

// One step of a script run against a fresh clock at W.
struct Step {
  enum Op { tick, observe, adjust, adjustLocal, restore, setTime, normalize } op;
  std::string text;           // observe: the stamp; normalize: the input
  std::int64_t a = 0;         // adjust: server time; restore: wall; setTime: ms; normalize: fallback
  std::int64_t b = 0;         // restore: counter
  std::int64_t c = 0;         // restore: offset
  std::string expect;         // tick, normalize: the text; others: "wall/counter/offset" after the step
  // Compared as exactly one call or none, so a step that ran the callback twice would fail as
  // well.
  bool changes = false;       // whether the change callback ran
};

// The steps of one script share one clock, so each expectation builds on the steps before it and
// their order matters.
struct Script {
  const char* name;
  std::vector<Step> steps;
};

// Joining the three values into one text makes a failed comparison print the whole state at once.
std::string stateText(const HlcClock::State& s) {
  return std::to_string(s.lastWallMs) + "/" + std::to_string(s.counter) + "/" + std::to_string(s.offsetMs);
}
std::string state(std::int64_t wall, unsigned counter, std::int64_t offset = 0) {
  return stateText({wall, counter, offset});
}

// A tick takes the stamp it hands out as the clock's new state, so the callback is expected for
// every tick.
Step tickTo(std::string expected) { return {Step::tick, "", 0, 0, 0, std::move(expected), true}; }
// Moving the manual time touches no clock state, so the step carries no expectation.
Step at(std::int64_t ms) { return {Step::setTime, "", ms, 0, 0, "", false}; }
Step observe(std::string text, std::string after, bool changes) {
  return {Step::observe, std::move(text), 0, 0, 0, std::move(after), changes};
}

// Three rules in numbers. The counter ends at 0xffff: after stamp W/0xffff the next is W+1/0
// although the time is still W, and then W+1/1. An offset is added to the local time: a server
// time of W-1000 read at W gives -1000, so a tick at W+5 stamps W-995. A legacy text holds its
// wall part in hex, so 00000000000a becomes the decimal 0000000000010, while a capital A makes the
// text unreadable and the fallback 42 is used with counter 0.
const std::vector<Script>& scripts() {
  static const std::vector<Script> all = {
      {"ticks in one millisecond count up from 0",
       {tickTo(stamp(W, 0)), tickTo(stamp(W, 1)), at(W + 1), tickTo(stamp(W + 1, 0))}},
      {"the counter past 0xfffe borrows the next millisecond",
       {{Step::restore, "", W, 0xfffe, 0, state(W, 0xfffe), false},
        tickTo(stamp(W, 0xffff)),
        tickTo(stamp(W + 1, 0)),
        tickTo(stamp(W + 1, 1))}},
      {"a wall clock gone back 5 s keeps the last wall until real time catches up",
       {tickTo(stamp(W, 0)), at(W - 5000), tickTo(stamp(W, 1)), tickTo(stamp(W, 2)), at(W + 1),
        tickTo(stamp(W + 1, 0))}},
      {"a remote stamp ahead moves the clock to it, later ticks beat it",
       {observe(stamp(W + 23, 0xff, kRemote), state(W + 23, 255), true),
        tickTo(stamp(W + 23, 256)),
        observe(stamp(W + 23, 0xff, kRemote), state(W + 23, 256), false),
        observe(stamp(W + 23, 0x10, kRemote), state(W + 23, 256), false),
        observe(stamp(W + 23, 0x1ff, kRemote), state(W + 23, 0x1ff), true),
        at(W + 30),
        tickTo(stamp(W + 30, 0))}},
      {"a remote stamp behind changes nothing",
       {tickTo(stamp(W, 0)), observe(stamp(W - 1, 9, kRemote), state(W, 0), false)}},
      {"malformed remote stamps change nothing",
       {observe(std::to_string(W + 50) + "-00A0-" + kRemote, state(0, 0), false),
        observe("176847840005-0000-" + std::string(kRemote), state(0, 0), false),
        observe(std::to_string(W + 50) + "-0000-" + std::string(31, 'a'), state(0, 0), false),
        observe("", state(0, 0), false)}},
      {"the server's time one second behind becomes the offset and the wall",
       {tickTo(stamp(W, 0)),
        {Step::adjust, "", W - 1000, 0, 0, state(W - 1000, 0, -1000), true},
        tickTo(stamp(W - 1000, 1)),
        at(W + 5),
        tickTo(stamp(W - 995, 0))}},
      {"without a server time the local time stands in",
       {{Step::adjustLocal, "", 0, 0, 0, state(W, 0, 0), true}, tickTo(stamp(W, 1))}},
      {"the server's time never takes the clock below an observed remote stamp",
       {observe(stamp(W + 500, 3, kRemote), state(W + 500, 3), true),
        {Step::adjust, "", W - 1000, 0, 0, state(W + 500, 3, -1000), true},
        tickTo(stamp(W + 500, 4))}},
      {"restore sets the three values and calls nobody",
       {{Step::restore, "", 42, 10, 7, state(42, 10, 7), false}, tickTo(stamp(W + 7, 0))}},
      {"restore above the current time keeps counting from it",
       {{Step::restore, "", W + 100, 4, 0, state(W + 100, 4), false}, tickTo(stamp(W + 100, 5))}},
      {"legacy texts take the current form",
       {{Step::normalize, "000000000000a-0001-0123abcd", 0, 0, 0, "0000000000010-0001-" + kZeros},
        {Step::normalize, stamp(5, 0x1f), 0, 0, 0, stamp(5, 0x1f)},
        {Step::normalize, "000000000000A-0001-0123abcd", 42, 0, 0, "0000000000042-0000-" + kZeros},
        {Step::normalize, "", 42, 0, 0, "0000000000042-0000-" + kZeros},
        {Step::normalize, "0000000000005-0000-" + std::string(31, '0'), 7, 0, 0, "0000000000007-0000-" + kZeros}}},
  };
  return all;
}

TEST(HlcClockTest, EveryScriptLeadsToTheExpectedStampsAndStates) {
  for (const Script& script : scripts()) {
    SCOPED_TRACE(script.name);
    testing::ManualClock manual;
    int changes = 0;
    // The callback has run by the time the clock's call returns, so the count can be compared
    // right after each step.
    HlcClock clock(manual, std::string(kDevice), [&](HlcClock&) { ++changes; });
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& step = script.steps[i];
      // The count runs on through the script; the value before the step turns it into the calls of
      // this step alone.
      const int before = changes;
      switch (step.op) {
        case Step::tick:
          EXPECT_EQ(clock.nextStamp(), step.expect);
          break;
        case Step::observe:
          clock.observe(step.text);
          break;
        case Step::adjust:
          clock.adjustToServer(step.a);
          break;
        case Step::adjustLocal:
          // An empty server time takes the local time, which gives offset 0 in the script that
          // uses this step.
          clock.adjustToServer(std::nullopt);
          break;
        case Step::restore:
          // restore takes the counter first, then the wall, then the offset, while a Step keeps
          // the wall in a and the counter in b. The swapped order here is intended.
          clock.restore(static_cast<std::uint32_t>(step.b), step.a, step.c);
          break;
        case Step::setTime:
          manual.setMs(step.a);
          break;
        case Step::normalize:
          // For this step a is the fallback wall time, used when the text can't be read.
          EXPECT_EQ(HlcText::normalize(step.text, step.a), step.expect);
          break;
      }
      // A tick's expect holds a stamp and not a state. The other two steps left out don't act on
      // the clock.
      if (step.op != Step::tick && step.op != Step::setTime && step.op != Step::normalize) {
        EXPECT_EQ(stateText(clock.state()), step.expect);
      }
      if (step.op != Step::setTime && step.op != Step::normalize) {
        EXPECT_EQ(changes - before, step.changes ? 1 : 0);
      }
    }
  }
}

TEST(HlcClockTest, StampTextsOrderAsTheStampsAndOnlyWellFormedOnesAreValid) {
  // Text order is numeric order of the wall part thanks to the padding.
  EXPECT_EQ(stamp(5, 0, kZeros), "0000000000005-0000-" + kZeros);
  // The wall part decides first: 5 with the highest counter is still below 10 with counter 0.
  EXPECT_LT(HlcTimestamp({5, 0xffff, kDevice}).compareTo({10, 0, kDevice}), 0);
  // With equal wall and counter the device text breaks the tie, so stamps of two devices never
  // compare as equal.
  EXPECT_LT(HlcTimestamp({10, 0, kZeros}).compareTo({10, 0, kDevice}), 0);
  EXPECT_EQ(HlcTimestamp({10, 1, kDevice}).compareTo({10, 1, kDevice}), 0);
  // The zero stamp sorts below even the smallest stamp with a counter of 1, so it can stand for
  // "before everything".
  EXPECT_LT(std::string(HlcText::kZero), stamp(0, 1, kZeros));
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {stamp(W, 0x0a), true},
      {std::string(HlcText::kZero), true},
      {stamp(W, 0x0a).substr(1), false},
      {std::to_string(W) + "-000A-" + kDevice, false},
      {std::to_string(W) + "-000a-" + std::string(kDevice).substr(1), false},
      {std::to_string(W) + "-000a-" + kDevice + "0", false},
      {std::to_string(W) + "_000a-" + kDevice, false},
  };
  // The refused texts each break one rule: a wall part of 12 digits, a capital in the counter, a
  // device of 31 or 33 digits, and a wrong separator.
  for (const auto& c : cases) EXPECT_EQ(HlcText::isValid(c.text), c.valid) << c.text;
  EXPECT_EQ(HlcText::wallMs(stamp(42, 3)), 42);
}

TEST(HlcClockTest, StampsFromTwoThreadsAreStrictlyIncreasingAndUnique) {
  testing::ManualClock manual;
  HlcClock clock(manual, std::string(kDevice));
  constexpr int kPerThread = 50000;
  std::vector<std::string> worker;
  std::vector<std::string> ui;
  // Each thread writes to a vector of its own, so the clock is the one object both of them use at
  // the same time.
  worker.reserve(kPerThread);
  ui.reserve(kPerThread);
  std::thread other([&] {
    for (int i = 0; i < kPerThread; ++i) worker.push_back(clock.nextStamp());
  });
  for (int i = 0; i < kPerThread; ++i) ui.push_back(clock.nextStamp());
  // The worker's vector may be read only after the join; before it the other thread could still be
  // appending.
  other.join();
  // The wall clock stands still: 100,000 stamps run past one millisecond's
  // counter, and still each thread's stamps only increase.
  EXPECT_TRUE(std::adjacent_find(worker.begin(), worker.end(), std::greater_equal<>()) == worker.end());
  EXPECT_TRUE(std::adjacent_find(ui.begin(), ui.end(), std::greater_equal<>()) == ui.end());
  std::set<std::string> all(worker.begin(), worker.end());
  all.insert(ui.begin(), ui.end());
  // The set drops equal texts, so the full size shows that no stamp was given to both threads.
  EXPECT_EQ(all.size(), 2u * kPerThread);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const std::string& s) { return HlcText::isValid(s); }));
  // A counter covers 65,536 stamps. The first 65,536 of the 100,000 lie at W and the remaining
  // 34,464 at W+1, so the highest text carries W+1.
  EXPECT_EQ(HlcText::wallMs(*all.rbegin()), W + 1);
}

TEST(HlcClockTest, AClockWithoutAGivenDeviceTakesAFreshRandomOne) {
  testing::ManualClock manual;
  HlcClock first(manual);
  HlcClock second(manual);
  EXPECT_NE(first.device(), second.device());
  EXPECT_TRUE(HlcText::isValid(first.nextStamp()));
  first.setDevice(kDevice);
  // A new device id leaves the wall and the counter alone: the first stamp was W/0, so this one is
  // W/1 under the new id.
  EXPECT_EQ(first.nextStamp(), stamp(W, 1));
}

}  // namespace
}  // namespace vellumo
