/*
 * Keeps the wall and counter of the last stamp and derives the next one from them, so stamps keep
 * rising from tick to tick when the time source stands still or steps back. Remote stamps and the
 * server's time feed the same pair, while the highest remote stamp is kept apart as the floor for
 * a server adjustment. Ticks, observations and adjustments report a change only after releasing
 * the mutex, because a callback that reads the state takes that lock again.
 */
#include "store/engine/hlc_clock.h"

#include <cstdio>

#include "platform/clock.h"
#include "store/engine/hlc_text.h"
#include "store/engine/new_id.h"

namespace vellumo {

std::string HlcTimestamp::toString() const {
  char head[40];
  // Zero padding makes text order follow number order: 999 becomes 0000000000999 and sorts before
  // 0000000001000.
  std::snprintf(head, sizeof head, "%013lld-%04x-", static_cast<long long>(wallMs), static_cast<unsigned>(counter));
  return head + device;
}

int HlcTimestamp::compareTo(const HlcTimestamp& other) const { return toString().compare(other.toString()); }

HlcClock::HlcClock(const Clock& clock, std::optional<std::string> device, ChangeCallback onChange)
    : clock_(clock), onChange_(std::move(onChange)), device_(device ? std::move(*device) : newId()) {}

void HlcClock::setOnChange(ChangeCallback onChange) { onChange_ = std::move(onChange); }

void HlcClock::setDevice(std::string device) {
  const std::lock_guard lock(mutex_);
  device_ = std::move(device);
}

std::string HlcClock::device() const {
  const std::lock_guard lock(mutex_);
  return device_;
}

HlcClock::State HlcClock::state() const {
  const std::lock_guard lock(mutex_);
  return {lastWallMs_, counter_, offsetMs_};
}

std::int64_t HlcClock::nowMs() const {
  const std::lock_guard lock(mutex_);
  return clock_.nowMs() + offsetMs_;
}

HlcTimestamp HlcClock::tick() {
  HlcTimestamp stamp;
  {
    const std::lock_guard lock(mutex_);
    const std::int64_t now = clock_.nowMs() + offsetMs_;
    if (now > lastWallMs_) {
      lastWallMs_ = now;
      counter_ = 0;
    } else if (counter_ >= kCounterMax) {
      // Never wrap to a lower stamp: borrow the next millisecond instead.
      ++lastWallMs_;
      // With the last stamp at wall 1000, counter 0xffff, and the time still 1000, the next stamp
      // is 1001 with counter 0.
      counter_ = 0;
    } else {
      ++counter_;
    }
    stamp = {lastWallMs_, counter_, device_};
  }
  changed();
  return stamp;
}

void HlcClock::observe(std::string_view stampText) {
  if (!HlcText::isValid(stampText)) return;
  const std::int64_t wall = HlcText::wallMs(stampText);
  const auto remoteCounter = static_cast<std::uint32_t>(std::stoul(std::string(stampText.substr(14, 4)), nullptr, 16));
  bool moved = false;
  {
    const std::lock_guard lock(mutex_);
    if (wall > observedWallMs_ || (wall == observedWallMs_ && remoteCounter > observedCounter_)) {
      observedWallMs_ = wall;
      observedCounter_ = remoteCounter;
    }
    // Taking in wall 1000, counter 9 over a last stamp of 1000, counter 5 makes the next tick at
    // least 1000, counter 10.
    if (lastWallMs_ < wall) {
      lastWallMs_ = wall;
      counter_ = remoteCounter;
      moved = true;
    } else if (lastWallMs_ == wall && counter_ < remoteCounter) {
      counter_ = remoteCounter;
      moved = true;
    }
  }
  if (moved) changed();
}

void HlcClock::adjustToServer(std::optional<std::int64_t> serverTimeMs) {
  {
    const std::lock_guard lock(mutex_);
    const std::int64_t local = clock_.nowMs();
    const std::int64_t serverTime = serverTimeMs.value_or(local);
    offsetMs_ = serverTime - local;
    // Unlike observe(), this can move the last wall back: with the server at 3000, an observed
    // wall of 2500 gives 3000 and counter 0, while an observed 3400 stays 3400.
    if (serverTime > observedWallMs_) {
      lastWallMs_ = serverTime;
      counter_ = 0;
    } else {
      // The server accepted the observed stamps, so staying at the highest
      // of them is acceptable to it, and the next local stamp beats them.
      lastWallMs_ = observedWallMs_;
      counter_ = observedCounter_;
    }
  }
  changed();
}

void HlcClock::restore(std::uint32_t counter, std::int64_t wallMs, std::int64_t offsetMs) {
  const std::lock_guard lock(mutex_);
  counter_ = counter;
  lastWallMs_ = wallMs;
  offsetMs_ = offsetMs;
}

void HlcClock::changed() {
  // Set before the clock is shared, so reading it needs no lock.
  if (onChange_) onChange_(*this);
}

}  // namespace vellumo
