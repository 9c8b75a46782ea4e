// GraphSourceRead: what the map reads of the store, in one transaction.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "model/graph/graph_source.h"

namespace vellumo {

class AppDatabase;
class SqlSession;

struct GraphSourceRead {
  // Live pages (not trashed, not archived, no templates), then the
  // distinct links and relation links between two different live pages.
  static GraphSource load(SqlSession& session);
  // load() inside one transaction on the database worker.
  static QCoro::Task<GraphSource> inTransaction(AppDatabase& database);
  // The uid of the most recently visited live page, if any.
  static QCoro::Task<std::optional<std::string>> lastVisitedUid(AppDatabase& database);
};

}  // namespace vellumo
