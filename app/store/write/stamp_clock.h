// StampClock: strictly increasing hybrid-logical-clock stamp texts from one
// thread-safe source.
//
// A stamp is the wall time in 13 decimal digits, "-", a 4-hex-digit counter,
// "-" and the 32-hex-digit node: the stored form HlcText keeps. When the wall
// clock stands still or goes back, the counter moves the stamp forward; when
// the counter is used up, the stamp borrows the next millisecond.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace vellumo {

class Clock;

class StampClock {
 public:
  // Borrows `clock`, which must outlive this object and be safe to read from
  // every thread that takes stamps. Precondition: `node` is 32 lower-case
  // hex digits.
  StampClock(const Clock& clock, std::string node);
  StampClock(const StampClock&) = delete;
  StampClock& operator=(const StampClock&) = delete;

  // Safe to call from any thread; every answer is greater (also as text)
  // than every earlier one.
  std::string next();

 private:
  static constexpr std::uint32_t kCounterLimit = 0xffff;

  const Clock& clock_;
  const std::string node_;
  std::mutex mutex_;
  std::int64_t lastMs_ = 0;
  std::uint32_t counter_ = 0;
};

}  // namespace vellumo
