// The map's sources over the open database.
#pragma once

#include <memory>

#include "graph/graph_source_service.h"

namespace vellumo {

class AppDatabase;

// Loads every source in one transaction of `database`. Borrows both, which
// must outlive the service.
std::unique_ptr<GraphSourceService> makeStoreGraphSource(AppDatabase& database, const Clock& clock);

class StoreVisitedPages final : public VisitedPages {
 public:
  // Borrows `database`, which must outlive this object.
  explicit StoreVisitedPages(AppDatabase& database) : database_(database) {}
  StoreVisitedPages(const StoreVisitedPages&) = delete;
  StoreVisitedPages& operator=(const StoreVisitedPages&) = delete;
  QCoro::Task<std::optional<std::string>> lastVisitedUid() override;

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
