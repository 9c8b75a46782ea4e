// AnimationTicker: the one frame timer that drives every running animation
// on one timer source (a window's, or the process's Qt timers).
//
// Animations join while they run and leave when they stop; the ticker keeps
// at most one pending frame on the timer source, due at the earliest time
// any running animation needs a frame. KitAnimation uses it by itself;
// nothing else needs to. UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/timer_source.h"

namespace vellumo::kits {

class AnimationTicker {
 public:
  // One frame at 60 Hz: the longest step between two ticks of a running animation.
  static constexpr std::chrono::milliseconds kFrame{16};

  // The ticker of `timers`, shared by every animation on it while one holds
  // it; made on first use. `clock` and `timers` must outlive every holder.
  static std::shared_ptr<AnimationTicker> of(const Clock& clock, TimerSource& timers);

  AnimationTicker(const Clock& clock, TimerSource& timers) : clock_(clock), timers_(timers) {}
  AnimationTicker(const AnimationTicker&) = delete;
  AnimationTicker& operator=(const AnimationTicker&) = delete;

  // A running animation: `frame` is called on each tick and answers the
  // time until it next needs one (none: it is done and leaves). Keep the
  // handle; destroying it leaves the ticker.
  using Frame = std::function<std::optional<std::chrono::milliseconds>()>;
  class Handle {
   public:
    Handle() = default;
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : ticker_(std::move(other.ticker_)), id_(other.id_) { other.id_ = 0; }
    Handle& operator=(Handle&& other) noexcept {
      if (this != &other) {
        reset();
        ticker_ = std::move(other.ticker_);
        id_ = other.id_;
        other.id_ = 0;
      }
      return *this;
    }
    void reset();
    bool active() const { return id_ != 0; }

   private:
    friend class AnimationTicker;
    Handle(std::weak_ptr<AnimationTicker> ticker, std::uint64_t id) : ticker_(std::move(ticker)), id_(id) {}
    std::weak_ptr<AnimationTicker> ticker_;
    std::uint64_t id_ = 0;
  };
  // Joins with a first frame due after `firstDelay`.
  static Handle join(const std::shared_ptr<AnimationTicker>& ticker, std::chrono::milliseconds firstDelay,
                     Frame frame);

  const Clock& clock() const { return clock_; }
  std::size_t runningCount() const { return running_.size(); }

 private:
  struct Running {
    std::uint64_t id;
    Clock::TimePoint due;
    Frame frame;
  };
  void leave(std::uint64_t id);
  void tick();
  void schedule();

  const Clock& clock_;
  TimerSource& timers_;
  std::vector<Running> running_;
  std::unique_ptr<PendingTimer> pending_;
  Clock::TimePoint pendingDue_{};
  std::uint64_t nextId_ = 1;
};

}  // namespace vellumo::kits
