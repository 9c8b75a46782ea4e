// SearchPages: the search use case that screens call.
//
// Any failure of the repository is logged under "search" with its error and
// stack and surfaces as SearchException with the code "query"; callers show
// their own error state. A new instance for each user of it.
#pragma once

#include <QCoroTask>
#include <QtCore/QString>

#include <vector>

#include "search/search_repository.h"
#include "store/write/app_failure.h"

namespace vellumo {

class SearchException : public AppFailure {
 public:
  static constexpr const char* kQuery = "query";
  SearchException() : AppFailure(kQuery, "search failed") {}
};

class SearchPages {
 public:
  SearchPages(const SearchPages&) = delete;
  SearchPages& operator=(const SearchPages&) = delete;
  // Results a screen asks for at a time.
  static constexpr int kPageSize = 30;

  // Borrows `repository`, which must outlive this object.
  explicit SearchPages(SearchRepository& repository) : repository_(repository) {}

  // Every result: the pages found by text, then the mention results.
  QCoro::Task<std::vector<SearchResult>> call(QString raw, SearchFilters filters = {});
  // kPageSize results from `offset` on.
  QCoro::Task<SearchPage> page(QString raw, SearchFilters filters = {}, int offset = 0);

 private:
  SearchRepository& repository_;
};

}  // namespace vellumo
