// HlcClock: the hybrid logical clock that stamps every synced write.
//
// A stamp (HlcTimestamp) is a wall time in ms, a counter for stamps within
// one millisecond and the device part of the clock that issued it. Its text
// form ("<13 digits>-<4 hex>-<device>") orders as the stamps do, so stamps
// are compared as text everywhere.
//
// The clock issues stamps that only increase, learns from the stamps of
// other devices so that it never issues one below them, and takes an offset
// from the server's time when the server finds the clock ahead of it.
//
// Thread-safe: local writes take their stamps on the database worker while
// the sync engine observes and adjusts on the UI thread. The change callback
// runs on the calling thread, outside the clock's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class Clock;

struct HlcTimestamp {
  std::int64_t wallMs = 0;
  std::uint32_t counter = 0;  // 0 to 0xffff
  std::string device;

  // Wall padded to 13 decimal digits, "-", counter as 4 lower-case hex
  // digits, "-", the device part unchanged.
  std::string toString() const;
  // Ordinal comparison of the text forms: negative, zero or positive.
  int compareTo(const HlcTimestamp& other) const;
  bool operator==(const HlcTimestamp&) const = default;
};

class HlcClock {
 public:
  using ChangeCallback = std::function<void(HlcClock&)>;

  // The values a restart restores (the clock state kept in the sync meta).
  struct State {
    std::int64_t lastWallMs = 0;
    std::uint32_t counter = 0;
    std::int64_t offsetMs = 0;
    bool operator==(const State&) const = default;
  };

  // Borrows `clock`, which must outlive this object and be safe to read from
  // every thread that takes stamps. `device` is the device part of every
  // stamp issued (a fresh random id unless given).
  explicit HlcClock(const Clock& clock, std::optional<std::string> device = std::nullopt,
                    ChangeCallback onChange = {});
  HlcClock(const HlcClock&) = delete;
  HlcClock& operator=(const HlcClock&) = delete;

  // Set before the clock is shared between threads; called after every
  // change of the last wall time, the counter or the offset.
  void setOnChange(ChangeCallback onChange);
  void setDevice(std::string device);
  std::string device() const;
  State state() const;

  // The clock's time in ms plus the offset.
  std::int64_t nowMs() const;
  // The next stamp: the current time when it is past the last stamp,
  // otherwise the last wall with the counter moved on (past 0xffff the wall
  // moves on by 1 ms and the counter restarts at 0).
  HlcTimestamp tick();
  std::string nextStamp() { return tick().toString(); }
  // Learns from a remote stamp text; a malformed text changes nothing.
  void observe(std::string_view stampText);
  // Takes the server's time (the local time when none is given) as the new
  // offset and wall. The clock never goes below the highest stamp observed
  // from other devices: those must keep losing against later local writes.
  void adjustToServer(std::optional<std::int64_t> serverTimeMs);
  // Sets the three values without calling the change callback.
  void restore(std::uint32_t counter, std::int64_t wallMs, std::int64_t offsetMs);

 private:
  static constexpr std::uint32_t kCounterMax = 0xffff;

  void changed();

  const Clock& clock_;
  mutable std::mutex mutex_;
  ChangeCallback onChange_;
  std::string device_;
  std::int64_t lastWallMs_ = 0;
  std::uint32_t counter_ = 0;
  std::int64_t offsetMs_ = 0;
  // The highest remote stamp this clock has taken in (wall, counter).
  std::int64_t observedWallMs_ = 0;
  std::uint32_t observedCounter_ = 0;
};

}  // namespace vellumo
