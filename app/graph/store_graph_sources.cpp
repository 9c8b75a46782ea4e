/*
 * Binds the map's sources and its last visited page to GraphDataLoader; makeStoreGraphSource()
 * only captures the database by reference, and the loading happens when the service runs the
 * lambda.
 */
#include "graph/store_graph_sources.h"

#include "store/pages/graph_data_loader.h"

namespace vellumo {

std::unique_ptr<GraphSourceService> makeStoreGraphSource(AppDatabase& database, const Clock& clock) {
  return std::make_unique<GraphSourceService>([&database] { return GraphDataLoader::inTransaction(database); },
                                              clock);
}

QCoro::Task<std::optional<std::string>> StoreVisitedPages::lastVisitedUid() {
  return GraphDataLoader::lastVisitedUid(database_);
}

}  // namespace vellumo
