// SearchSource: what the quick search reads, behind one interface so the
// controller is tested with answers it controls.
#pragma once

#include <QCoroTask>
#include <QtCore/QString>

#include <string>
#include <utility>
#include <vector>

#include "search/search_filters.h"
#include "search/search_repository.h"
#include "store/pages/page.h"

namespace vellumo {

class SearchPages;
class StoreContext;

// A page and the titles of its ancestors, root first.
using PageWithPath = std::pair<Page, std::vector<std::string>>;

class SearchSource {
 public:
  virtual ~SearchSource() = default;
  // One page of results (SearchPages::page); failures as it throws them.
  virtual QCoro::Task<SearchPage> page(QString query, SearchFilters filters, int offset) = 0;
  // The pages of `uids` that exist, in that order, with their paths.
  virtual QCoro::Task<std::vector<PageWithPath>> pagesWithPaths(std::vector<std::string> uids) = 0;
  // The `limit` most recently visited live pages with their paths.
  virtual QCoro::Task<std::vector<PageWithPath>> recentlyVisited(int limit) = 0;
};

// The source over the open database: searches through SearchPages, and
// reads pages and paths in one job on the database worker each.
class StoreSearchSource final : public SearchSource {
 public:
  StoreSearchSource(const StoreSearchSource&) = delete;
  StoreSearchSource& operator=(const StoreSearchSource&) = delete;
  // Borrows both, which must outlive this object.
  StoreSearchSource(SearchPages& pages, StoreContext& context) : pages_(pages), context_(context) {}

  QCoro::Task<SearchPage> page(QString query, SearchFilters filters, int offset) override;
  QCoro::Task<std::vector<PageWithPath>> pagesWithPaths(std::vector<std::string> uids) override;
  QCoro::Task<std::vector<PageWithPath>> recentlyVisited(int limit) override;
  // The collections neither trashed nor archived, by title: the choices of
  // the palette's collection filter.
  QCoro::Task<std::vector<Page>> liveCollections();

 private:
  SearchPages& pages_;
  StoreContext& context_;
};

}  // namespace vellumo
