// PageDetailsReader: the one-shot reads behind a page's details (the
// inspector): its stored blocks, its ancestors and its attachment rows.
//
// Each read runs on the database worker and answers on the calling thread;
// what the worker runs captures only the values passed in. A database
// failure reaches the caller.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "store/pages/page.h"
#include "store/write/attachment_store.h"

namespace vellumo {

class AppDatabase;

class PageDetailsReader {
 public:
  // Borrows `database`, which must outlive this object and every read it
  // started.
  explicit PageDetailsReader(AppDatabase& database) : database_(database) {}
  PageDetailsReader(const PageDetailsReader&) = delete;
  PageDetailsReader& operator=(const PageDetailsReader&) = delete;

  // The page's stored blocks in document order.
  QCoro::Task<std::vector<Block>> blocksOf(std::string pageUid);
  // The chain of parents above `page`, root first (PageAncestors).
  QCoro::Task<std::vector<Page>> ancestorsOf(Page page);
  // The page's attachment rows, by created_at, then uid.
  QCoro::Task<std::vector<Attachment>> attachmentsOf(std::string pageUid);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
