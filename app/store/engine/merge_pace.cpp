#include "store/engine/merge_pace.h"

#include <algorithm>

#include "platform/clock.h"

namespace vellumo {

MergePace::MergePace(const Clock& clock) : clock_(clock) {}

bool MergePace::step(SqlSession& session) {
  const std::int64_t start = clock_.nowMs();
  const bool more = BulkWriteUpkeep::step(session, pages_);
  // A step that found nothing to merge did no work worth timing.
  if (more) took(clock_.nowMs() - start);
  return more;
}

void MergePace::took(std::int64_t ms) {
  if (ms > kStepBudgetMs) {
    pages_ = std::max(kFewestPages, pages_ / 2);
  } else if (ms >= 0 && ms <= kFastStepMs) {
    pages_ = std::min(kMostPages, pages_ + std::max(1, pages_ / 8));
  }
}

}  // namespace vellumo
