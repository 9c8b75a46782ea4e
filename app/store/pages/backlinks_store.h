// BacklinksStore: which blocks of which pages link to any page of a set, in
// one query. Search uses it to add the pages that mention the pages it
// found; a single page's backlinks come from LinkQueries::backlinksOf.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/write/link_queries.h"

namespace vellumo {

class SqlSession;

struct BacklinksStore {
  // At most this many targets are asked for (the IN list stays bounded).
  static constexpr std::size_t kMaxTargets = 500;
  // At most this many rows come back.
  static constexpr int kMaxRows = 200;

  // (target page uid, linking block) pairs, the most recently edited linking
  // page first. Linking pages in the trash or templates are left out, and
  // archived ones unless `includeArchived`. No targets give no rows; only the
  // first kMaxTargets are used. Runs on the database worker.
  static std::vector<std::pair<std::string, Backlink>> forPages(SqlSession& session,
                                                                 const std::vector<std::string>& targetUids,
                                                                 bool includeArchived);
};

}  // namespace vellumo
