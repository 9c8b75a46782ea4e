// GraphSourceService: the graphs the map asks for, each built from a fresh
// read of the store (nothing is cached between calls). The read runs on the
// database worker and the building on the background pool, so the calling
// thread only awaits.
#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graph/graph_data.h"

namespace vellumo {

class Clock;

class GraphSourceService {
 public:
  // Where a source comes from: one transaction of the store in the program.
  using Load = std::function<QCoro::Task<GraphSource>()>;

  // Borrows `clock`, which must outlive this object.
  GraphSourceService(Load load, const Clock& clock) : load_(std::move(load)), clock_(clock) {}
  GraphSourceService(const GraphSourceService&) = delete;
  GraphSourceService& operator=(const GraphSourceService&) = delete;
  virtual ~GraphSourceService() = default;

  // The collections, by lower-cased title.
  virtual QCoro::Task<std::vector<GraphPage>> collections();
  virtual QCoro::Task<GraphData> local(std::string focusUid, int depth, MapFilters filters);
  virtual QCoro::Task<GraphData> whole(MapFilters filters);

  static std::vector<GraphPage> collectionsOf(const GraphSource& source);

 private:
  Load load_;
  const Clock& clock_;
};

// The most recently visited live page, if any: the whole map's focus.
class VisitedPages {
 public:
  virtual ~VisitedPages() = default;
  virtual QCoro::Task<std::optional<std::string>> lastVisitedUid() = 0;
};

}  // namespace vellumo
