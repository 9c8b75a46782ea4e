// Marking a page and its subtree as one group: what archiving and trashing
// share.
#pragma once

#include <string>
#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class SqlSession;

// The page and all its descendants (one recursive read, loads in slices of
// 500), the page first when it exists; empty when it does not.
std::vector<Page> pageWithSubtree(SqlSession& session, const PageRepository& pages, const std::string& uid);

}  // namespace vellumo
