// PageSummary: what the collection store needs to know of a page: whether
// it exists, is a collection or an entry of one, its title and whether it
// lies in the trash. A read of the pages table, nothing more.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellumo {

class SqlSession;

struct PageSummary {
  std::string uid;
  std::string kind;  // "page" or "collection"
  std::string title;
  std::optional<std::string> collectionUid;  // set for an entry
  bool trashed = false;

  bool isCollection() const { return kind == "collection"; }

  // The page with `uid`, trashed and archived ones included.
  static std::optional<PageSummary> byUid(SqlSession& session, const std::string& uid);
  // The pages with these uids, in slices of 500; missing uids have no entry.
  static std::map<std::string, PageSummary> byUids(SqlSession& session, const std::vector<std::string>& uids);
};

}  // namespace vellumo
