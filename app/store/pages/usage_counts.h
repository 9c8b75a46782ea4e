// UsageCounts: how many plain pages and collections the user keeps outside
// the trash (templates and collection entries left out), read on the
// database's worker.
#pragma once

#include <QCoroTask>

#include <cstdint>

namespace vellumo {

class AppDatabase;

struct LivePageCounts {
  std::int64_t pages = 0;
  std::int64_t collections = 0;
  bool operator==(const LivePageCounts&) const = default;
};

class UsageCounts {
 public:
  // `database` must outlive the read.
  static QCoro::Task<LivePageCounts> read(AppDatabase& database);
};

}  // namespace vellumo
