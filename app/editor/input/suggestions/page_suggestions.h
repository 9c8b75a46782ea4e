// PageSuggestions: the pages the "[[" menu offers for what was typed.
//
// A typed query is searched with the full-text search; pages whose title
// matched come first, then the others, each in the search's order. An empty
// query offers the most recently visited pages. The page being edited is
// never offered, at most eight pages are taken, and of those every page in
// the Trash, archived or a template is left out (the list is not refilled).
// Any failure is logged under "mention" and the answer is empty.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

#include <QString>

#include "editor/input/page_suggestion.h"
#include "search/search_source.h"

namespace vellumo {

class PageSuggestions {
 public:
  PageSuggestions(const PageSuggestions&) = delete;
  PageSuggestions& operator=(const PageSuggestions&) = delete;
  static constexpr int kMaxSuggestions = 8;

  // Borrows `source`, which must outlive this object.
  explicit PageSuggestions(SearchSource& source) : source_(source) {}

  QCoro::Task<std::vector<PageSuggestion>> call(QString query, std::string currentPageUid);

 private:
  QCoro::Task<std::vector<PageWithPath>> candidates(QString query, std::string currentPageUid);

  SearchSource& source_;
};

}  // namespace vellumo
