// SearchTexts: the texts shown for search results.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/search_text/search_hit.h"

namespace vellumo {

class SqlSession;

struct SearchTexts {
  // Maps each hit's reference to its current text: a page's title ("t:"),
  // a block's plain text ("b:"), and for a value hit ("p:") every value of
  // the hit's page that still decodes under its property's type, by its
  // text projection (the folded text filters compare). A hit whose record
  // no longer exists, or of another kind, has no entry.
  static std::map<std::string, std::string> resolve(SqlSession& session, const std::vector<SearchHit>& hits);
};

}  // namespace vellumo
