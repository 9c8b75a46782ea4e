/*
 * Binds each read of InspectorSources to the store object that answers it, so its user works
 * through plain functions and needs no store types. The two readers are made once per set of
 * sources and shared by the functions that capture them.
 */
#include "shell/inspector/inspector_sources.h"

#include "store/engine/app_database.h"
#include "store/pages/load_backlinks.h"
#include "store/pages/page_details_reader.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_reader.h"

namespace vellumo {

InspectorSources InspectorSources::over(std::shared_ptr<AppDatabase> database, std::shared_ptr<ComputePageStats> stats,
                                        std::shared_ptr<LoadBacklinks> backlinks) {
  auto pages = std::make_shared<PageReader>(*database);
  auto details = std::make_shared<PageDetailsReader>(*database);
  InspectorSources sources;
  // The subscription goes to the caller, who decides how long rows arrive.
  sources.watchPage = [database](const std::string& uid, std::function<void(std::optional<Page>)> onPage) {
    return SidebarQueries::watchPage(*database, uid, std::move(onPage));
  };
  // The body never names the captured database: the reader was built from a reference to it, and
  // the capture keeps that object alive.
  sources.pageByUid = [database, pages](std::string uid) { return pages->page(std::move(uid)); };
  sources.blocksOf = [database, details](std::string uid) { return details->blocksOf(std::move(uid)); };
  sources.computeStats = [database, stats](Page page, std::vector<Block> blocks) {
    return stats->call(std::move(page), std::move(blocks));
  };
  sources.ancestorsOf = [database, details](Page page) { return details->ancestorsOf(std::move(page)); };
  sources.loadBacklinks = [database, backlinks](std::string uid) { return backlinks->call(std::move(uid)); };
  sources.attachmentsOf = [database, details](std::string uid) { return details->attachmentsOf(std::move(uid)); };
  return sources;
}

}  // namespace vellumo
