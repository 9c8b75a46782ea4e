// The purge cutoff: what has been deleted (trashed pages, soft-deleted
// schema) longer ago than this is removed for good.
#pragma once

#include <cstdint>

namespace vellumo {

class Clock;

inline constexpr int kPurgeAfterDays = 30;

// The clock's local date and time moved back 30 calendar days at the same
// wall-clock time, in epoch milliseconds. Across a daylight-saving change this
// is not exactly 720 hours. Only stamps strictly before it count as expired.
std::int64_t purgeCutoffMs(const Clock& clock);

}  // namespace vellumo
