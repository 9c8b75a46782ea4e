// LoadBacklinks: the mentions of one page, read once for a screen.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

#include "store/write/link_queries.h"

namespace vellumo {

class AppDatabase;

class LoadBacklinks {
 public:
  // Borrows `database`, which must outlive this object and every read it
  // started.
  explicit LoadBacklinks(AppDatabase& database) : database_(database) {}
  LoadBacklinks(const LoadBacklinks&) = delete;
  LoadBacklinks& operator=(const LoadBacklinks&) = delete;

  // The blocks of other pages linking to `pageUid`, in LinkQueries' order
  // (newest edited source page first). A database failure reaches the caller.
  QCoro::Task<std::vector<Backlink>> call(std::string pageUid);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
