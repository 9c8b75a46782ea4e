// ReadingPositions: the block at the top of each page when it was left.
//
// One meta record per page: "pos:" + page uid = {"b":block uid,"t":ms}. After
// a save at most 100 records remain, the newest by "t". A record whose value
// does not read (not JSON, no "t", a "t" that is not a whole number) counts
// as the oldest, so it is pruned first instead of stopping the pruning.
// Failures are logged under "position" and otherwise ignored.
#pragma once

#include <QCoroTask>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vellumo {

class MetaStore;

class ReadingPositions {
 public:
  ReadingPositions(const ReadingPositions&) = delete;
  ReadingPositions& operator=(const ReadingPositions&) = delete;
  static constexpr std::size_t kKept = 100;
  static constexpr const char* kArea = "position";

  // Borrows both, which must outlive this object.
  ReadingPositions(MetaStore& meta, const Clock& clock) : meta_(meta), clock_(clock) {}

  QCoro::Task<std::optional<std::string>> load(std::string pageUid);
  QCoro::Task<void> save(std::string pageUid, std::string blockUid);

  // The keys to delete so that the `kKept` newest remain.
  static std::vector<std::string> prunedKeys(const std::map<std::string, std::string>& positions);

 private:
  MetaStore& meta_;
  const Clock& clock_;
};

}  // namespace vellumo
