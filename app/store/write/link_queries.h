// LinkQueries: the pages that point to a page.
#pragma once

#include <string>
#include <vector>

#include "model/blocks/block.h"

namespace vellumo {

class SqlSession;

struct Backlink {
  std::string sourcePageUid;
  std::string title;
  std::string sourceBlockUid;
  std::string plain;
  Block::Time editedAt{};
  bool archived = false;
  friend bool operator==(const Backlink&, const Backlink&) = default;
};

struct LinkQueries {
  // The blocks of other pages linking to `pageUid`, newest edited source
  // page first (then page uid, block sort key, block uid). The page itself,
  // trashed pages and templates are left out; archived sources are flagged.
  static std::vector<Backlink> backlinksOf(SqlSession& session, const std::string& pageUid);
};

}  // namespace vellumo
