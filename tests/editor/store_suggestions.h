// The page suggestions over a test's open database: the real search
// repository, its use case and the store's search source.
#pragma once

#include "editor/input/suggestions/page_suggestions.h"
#include "search/search_pages.h"
#include "search/search_repository.h"
#include "search/search_source.h"

namespace vellumo::testing {

struct StoreSuggestions {
  explicit StoreSuggestions(StoreContext& context)
      : repository(context), searchPages(repository), source(searchPages, context), suggestions(source) {}

  SearchRepository repository;
  SearchPages searchPages;
  StoreSearchSource source;
  PageSuggestions suggestions;
};

}  // namespace vellumo::testing
