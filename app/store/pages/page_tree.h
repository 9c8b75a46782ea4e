// PageTree: finding the parent cycles that sync can leave behind (two
// devices each moving one page under the other).
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo {

class AppDatabase;
class PageRepository;
class SqlSession;

struct PageTree {
  // One page per parent cycle, the smallest uid of the cycle, in the order
  // the cycles are found; pages that only lead into a cycle are not
  // returned. Entries directly under their collection are left out.
  static std::vector<std::string> cycleBreakers(SqlSession& session);
  // The same over (uid, parent uid) pairs; pure.
  static std::vector<std::string> cycleBreakers(const std::vector<std::pair<std::string, std::optional<std::string>>>& parents);
  // Breaks every parent cycle: each breaker page is saved through `pages`
  // (a fresh stamp, queued for sync) at the top level, after the last
  // top-level page. Answers the pages moved, in that order. On the
  // database worker, inside the caller's unit of work.
  static std::vector<std::string> repairCycles(SqlSession& session, const PageRepository& pages);
  // The same in a transaction of its own on the database worker; borrows
  // both until it ends.
  static QCoro::Task<std::vector<std::string>> repairCycles(AppDatabase& database, const PageRepository& pages);
};

}  // namespace vellumo
