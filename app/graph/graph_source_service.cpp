/*
 * Answers each map request by reading the store once through load_ and deriving the result from
 * that single read. The collection list is filtered and sorted in the coroutine itself, while the
 * two graphs are built in work handed to runInBackground. Requests share no results, so two of
 * them may reflect different store contents.
 */
#include "graph/graph_source_service.h"

#include <QtCore/QString>

#include <algorithm>
#include <memory>

#include "graph/graph_builder.h"
#include "platform/clock.h"
#include "platform/cross_thread_call.h"

namespace vellumo {

namespace {

// Lower case as the map's collection choice sorts it: by UTF-16 code unit.
std::u16string lowerTitle(const std::string& title) {
  return QString::fromStdString(title).toLower().toStdU16String();
}

}  // namespace

std::vector<GraphPage> GraphSourceService::collectionsOf(const GraphSource& source) {
  std::vector<std::pair<std::u16string, GraphPage>> keyed;
  for (std::int32_t i = 0; i < source.pageCount(); ++i) {
    if (source.kind(i) != GraphNodeKind::collection) continue;
    GraphPage page = source.page(i);
    std::u16string key = lowerTitle(page.title);
    keyed.emplace_back(std::move(key), std::move(page));
  }
  // Titles that differ only in case, such as Work and work, have equal keys and keep the order of
  // the source.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<GraphPage> out;
  out.reserve(keyed.size());
  for (auto& [key, page] : keyed) out.push_back(std::move(page));
  return out;
}

QCoro::Task<std::vector<GraphPage>> GraphSourceService::collections() {
  QCoro::Task<GraphSource> reading = load_();
  const GraphSource source = co_await std::move(reading);
  co_return collectionsOf(source);
}

QCoro::Task<GraphData> GraphSourceService::local(std::string focusUid, int depth, MapFilters filters) {
  QCoro::Task<GraphSource> reading = load_();
  // Shared, not copied, into the work on the pool.
  const auto source = std::make_shared<const GraphSource>(co_await std::move(reading));
  // The work owns focusUid and filters and shares the source, so it refers to nothing in this
  // coroutine's frame.
  QCoro::Task<GraphData> building =
      runInBackground([source, focusUid = std::move(focusUid), depth, filters = std::move(filters)] {
        return GraphBuilder::local(*source, focusUid, depth, filters);
      });
  GraphData data = co_await std::move(building);
  co_return data;
}

QCoro::Task<GraphData> GraphSourceService::whole(MapFilters filters) {
  QCoro::Task<GraphSource> reading = load_();
  const auto source = std::make_shared<const GraphSource>(co_await std::move(reading));
  // Read through this after the load, so the service must outlive the read; the background work
  // gets a plain value and never touches clock_.
  const GraphTime now = std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now());
  QCoro::Task<GraphData> building = runInBackground([source, filters = std::move(filters), now] {
    return GraphBuilder::whole(*source, filters, now);
  });
  GraphData data = co_await std::move(building);
  co_return data;
}

}  // namespace vellumo
