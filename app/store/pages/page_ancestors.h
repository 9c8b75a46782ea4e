// PageAncestors: the chain of parents above a page, root first.
#pragma once

#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class SqlSession;

struct PageAncestors {
  // Follows parentUid upwards; stops at the top level, at a parent that does
  // not exist, and before any page would repeat (a parent cycle). Trashed,
  // archived and collection ancestors count like any other.
  static std::vector<Page> call(SqlSession& session, const Page& page);
};

}  // namespace vellumo
