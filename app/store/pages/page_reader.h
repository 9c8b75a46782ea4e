// PageReader: the one-shot page reads that screens and flows await.
//
// Each read runs on the database worker and answers on the calling thread;
// what the worker runs captures only the values passed in. A database
// failure reaches the caller.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "store/pages/page.h"
#include "store/pages/page_list_queries.h"

namespace vellumo {

class AppDatabase;

class PageReader {
 public:
  // Borrows `database`, which must outlive this object and every read it
  // started.
  explicit PageReader(AppDatabase& database) : database_(database) {}
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  // The page with `uid`, or none.
  QCoro::Task<std::optional<Page>> page(std::string uid);
  // The number of distinct other pages linking to `uid` (LinkingPages).
  QCoro::Task<std::int64_t> linkingPageCount(std::string uid);
  // The trash groups, newest trashed first.
  QCoro::Task<std::vector<TrashGroup>> trashGroups();
  // The page's ancestors, root first (PageAncestors).
  QCoro::Task<std::vector<Page>> ancestors(Page page);
  // The blocks of a page, by sort key.
  QCoro::Task<std::vector<Block>> blocksOf(std::string pageUid);
  // The pages of these uids that exist.
  QCoro::Task<std::vector<Page>> pages(std::vector<std::string> uids);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
