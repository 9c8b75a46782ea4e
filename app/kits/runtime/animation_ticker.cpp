/*
 * Drives many frame callbacks from one timer. Joining, leaving and ticking all end in schedule(),
 * which arms the timer for the earliest due time in running_. A tick runs the callbacks that are
 * due, and each answer either moves that entry's due time or removes the entry. Handles point back
 * weakly and by id, so one may outlive its ticker.
 */
#include "kits/runtime/animation_ticker.h"

#include <algorithm>
#include <map>

namespace vellumo::kits {

std::shared_ptr<AnimationTicker> AnimationTicker::of(const Clock& clock, TimerSource& timers) {
  // Weak: a ticker lives only while animations hold it, so a timer source
  // that goes (a test's, a closed window's) leaves nothing behind.
  static std::map<TimerSource*, std::weak_ptr<AnimationTicker>> tickers;
  // A different clock on the same source gets a new ticker that takes over the map entry; the
  // older one lives on with its holders.
  if (auto ticker = tickers[&timers].lock(); ticker && &ticker->clock_ == &clock) return ticker;
  auto ticker = std::make_shared<AnimationTicker>(clock, timers);
  tickers[&timers] = ticker;
  return ticker;
}

AnimationTicker::Handle AnimationTicker::join(const std::shared_ptr<AnimationTicker>& ticker,
                                              std::chrono::milliseconds firstDelay, Frame frame) {
  // Ids start at 1, which leaves 0 to mark an empty handle.
  const std::uint64_t id = ticker->nextId_++;
  ticker->running_.push_back({id, ticker->clock_.now() + firstDelay, std::move(frame)});
  ticker->schedule();
  return Handle(ticker, id);
}

void AnimationTicker::Handle::reset() {
  if (id_ == 0) return;
  if (auto ticker = ticker_.lock()) ticker->leave(id_);
  id_ = 0;
  ticker_.reset();
}

void AnimationTicker::leave(std::uint64_t id) {
  std::erase_if(running_, [id](const Running& r) { return r.id == id; });
  schedule();
}

void AnimationTicker::schedule() {
  if (running_.empty()) {
    pending_.reset();
    return;
  }
  const auto due = std::min_element(running_.begin(), running_.end(),
                                    [](const Running& a, const Running& b) { return a.due < b.due; })->due;
  // The timer is left alone when the earliest time has not changed, as when an animation with a
  // later due time leaves.
  if (pending_ && pendingDue_ == due) return;
  pendingDue_ = due;
  const auto delay = std::max(std::chrono::milliseconds(0), due - clock_.now());
  pending_ = timers_.start(delay, [this] { tick(); });
}

void AnimationTicker::tick() {
  // Cleared first, so that schedule() does not take the timer that has just fired for one still
  // waiting.
  pending_.reset();
  const auto now = clock_.now();
  // Frames may start or stop animations: run those due now by id, looking
  // each one up again.
  std::vector<std::uint64_t> due;
  for (const Running& r : running_) {
    if (r.due <= now) due.push_back(r.id);
  }
  for (std::uint64_t id : due) {
    auto found = std::find_if(running_.begin(), running_.end(), [id](const Running& r) { return r.id == id; });
    if (found == running_.end()) continue;
    // Copied, because the callback may join or leave and so move or destroy the stored function
    // while it runs.
    const Frame frame = found->frame;
    const std::optional<std::chrono::milliseconds> next = frame();
    found = std::find_if(running_.begin(), running_.end(), [id](const Running& r) { return r.id == id; });
    if (found == running_.end()) continue;
    if (next) {
      // Counted from the time read at the start of the tick, so animations that ran together stay
      // together: two that answer 16 at time 100 are both due at 116.
      found->due = now + *next;
    } else {
      running_.erase(found);
    }
  }
  schedule();
}

}  // namespace vellumo::kits
