// PageDuplicator: what the template operations need of the pages feature's
// duplicate operation (copying a page's subtree with its blocks, values and
// relation links under new uids).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

class SqlSession;

struct DuplicateRequest {
  std::string pageUid;
  // The title of each copy from its source page's title.
  std::function<std::string(const std::string& sourceTitle, bool isSourcePage)> title;
  // Forces the template flag of the copy of the page itself; none keeps it.
  // Descendants always keep theirs.
  std::optional<bool> templateFlag;
  // true: the copy goes after the last child of the source's parent; false:
  // right after the source page.
  bool atEnd = false;
  // The day against which relative date values of copied properties are
  // fixed; none keeps them relative.
  std::optional<Page::Time> fixRelativeDatesAt;
};

class PageDuplicator {
 public:
  virtual ~PageDuplicator() = default;
  // On the database worker, as a "duplicate" unit nested in the caller's:
  // copies the page and its live subtree and answers the copy of the page.
  // Throws PageOpException "missing" when the page is gone or trashed.
  virtual Page duplicate(SqlSession& session, const DuplicateRequest& request) const = 0;
};

}  // namespace vellumo
