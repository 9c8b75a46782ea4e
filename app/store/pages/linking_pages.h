// LinkingPages: how many other pages link to a page, as the inspector, the
// previews and the open page show it.
#pragma once

#include <cstdint>
#include <string>

namespace vellumo {

class SqlSession;

struct LinkingPages {
  // The distinct source pages of the page's backlinks (LinkQueries): the
  // page itself, trashed pages and templates do not count.
  static std::int64_t count(SqlSession& session, const std::string& pageUid);
};

}  // namespace vellumo
