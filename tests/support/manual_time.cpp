/*
 * Timers here fire only inside advance(), on the caller's stack, as it steps the shared clock from
 * deadline to deadline. The source owns each entry, and the handle it returns holds only weak
 * references, so either may be destroyed first.
 */
#include "support/manual_time.h"

#include <algorithm>

namespace vellumo::testing {

ManualClock::ManualClock(TimePoint start) : nowMs_(start.time_since_epoch().count()) {}

struct ManualTimerSource::Entry {
  Clock::TimePoint deadline;
  std::uint64_t sequence = 0;
  std::function<void()> fire;
  bool live = true;
};

namespace {

// Destroying the handle cancels its timer, which does nothing once it has fired.
class ManualPendingTimer final : public PendingTimer {
 public:
  explicit ManualPendingTimer(std::weak_ptr<bool> live, std::function<void()> cancel)
      : live_(std::move(live)), cancel_(std::move(cancel)) {}
  ~ManualPendingTimer() override { cancel_(); }
  bool isActive() const override {
    auto live = live_.lock();
    return live && *live;
  }

 private:
  std::weak_ptr<bool> live_;
  std::function<void()> cancel_;
};

}  // namespace

std::unique_ptr<PendingTimer> ManualTimerSource::start(std::chrono::milliseconds delay,
                                                       std::function<void()> fire) {
  auto entry = std::make_shared<Entry>();
  entry->deadline = clock_.now() + delay;
  entry->sequence = nextSequence_++;
  entry->fire = std::move(fire);
  entries_.push_back(entry);
  // Shares ownership of the whole entry but points at its flag, so the handle's weak pointer
  // expires with the entry.
  auto liveFlag = std::shared_ptr<bool>(entry, &entry->live);
  std::weak_ptr<Entry> weak = entry;
  return std::make_unique<ManualPendingTimer>(liveFlag, [weak] {
    if (auto e = weak.lock()) e->live = false;
  });
}

void ManualTimerSource::advance(std::chrono::milliseconds by) {
  const auto target = clock_.now() + by;
  for (;;) {
    // Repeated on each pass because a callback may cancel or start timers. Advancing 500 ms over a
    // 200 ms timer that starts another fires them at 200 and 400, then ends at 500.
    std::erase_if(entries_, [](const auto& e) { return !e->live; });
    auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
      return a->deadline != b->deadline ? a->deadline < b->deadline : a->sequence < b->sequence;
    });
    if (next == entries_.end() || (*next)->deadline > target) break;
    auto entry = *next;
    // Removed before firing, since a callback that starts a timer changes the vector.
    entries_.erase(next);
    if (entry->deadline > clock_.now()) clock_.set(entry->deadline);
    entry->live = false;
    auto fire = std::move(entry->fire);
    fire();
  }
  clock_.set(target);
}

std::size_t ManualTimerSource::pendingCount() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; });
}

}  // namespace vellumo::testing
