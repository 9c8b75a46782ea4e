// TitleIndex: keeps the search index's page titles in step with a batch of
// saved pages.
//
// A subtree operation saves thousands of pages whose titles did not change;
// rewriting each title's full-text rows would cost far more than the save
// itself. The titles already indexed are read in slices of 500 and only the
// ones that differ are written again, which leaves the index exactly as a
// rewrite of every title would.
#pragma once

#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class SqlSession;

struct TitleIndex {
  // Runs on the database worker inside the caller's write on `session`.
  static void update(SqlSession& session, const std::vector<Page>& pages);
};

}  // namespace vellumo
