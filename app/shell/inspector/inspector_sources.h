// InspectorSources: what the inspector reads a page's details through.
//
// Each read is a function so that one shape serves the real store (over()
// below) and a test that holds one read back. Every task answers on the
// calling thread; a failure reaches the caller.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "store/engine/watched_query.h"
#include "store/pages/compute_page_stats.h"
#include "store/pages/page.h"
#include "store/write/attachment_store.h"
#include "store/write/link_queries.h"

namespace vellumo {

class AppDatabase;
class LoadBacklinks;

struct InspectorSources {
  // The page row now and after every write to the pages table; none once
  // the page is gone. Nothing arrives after the subscription ends.
  std::function<WatchSubscription(const std::string& uid, std::function<void(std::optional<Page>)>)> watchPage;
  std::function<QCoro::Task<std::optional<Page>>(std::string uid)> pageByUid;
  std::function<QCoro::Task<std::vector<Block>>(std::string uid)> blocksOf;
  std::function<QCoro::Task<PageStatistics>(Page page, std::vector<Block> blocks)> computeStats;
  std::function<QCoro::Task<std::vector<Page>>(Page page)> ancestorsOf;
  std::function<QCoro::Task<std::vector<Backlink>>(std::string uid)> loadBacklinks;
  std::function<QCoro::Task<std::vector<Attachment>>(std::string uid)> attachmentsOf;

  // The reads over one database; the functions hold what they use.
  static InspectorSources over(std::shared_ptr<AppDatabase> database, std::shared_ptr<ComputePageStats> stats,
                               std::shared_ptr<LoadBacklinks> backlinks);
};

}  // namespace vellumo
