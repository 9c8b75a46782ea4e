/*
 * Serves the shell's page records from the store. A look-up is one coroutine over a page reader,
 * and a watch is a store subscription wrapped in an owning object.
 */
#include "shell/store_page_records.h"

#include "store/engine/app_database.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_reader.h"

namespace vellumo {
namespace {

// Destroying the watch destroys the subscription it owns.
struct StoreWatch final : PageRecordWatch {
  explicit StoreWatch(WatchSubscription watch) : subscription(std::move(watch)) {}
  WatchSubscription subscription;
};

}  // namespace

QCoro::Task<std::optional<Page>> StorePageRecords::byUid(std::string uid) {
  // The task is a named local, never a temporary inside the co_await.
  PageReader reader(database_);
  // The reader is in this coroutine's frame, so it outlives the awaited task.
  auto task = reader.page(std::move(uid));
  auto page = co_await std::move(task);
  co_return page;
}

std::unique_ptr<PageRecordWatch> StorePageRecords::watch(const std::string& uid,
                                                         std::function<void(std::optional<Page>)> onRecord,
                                                         std::function<void(std::exception_ptr)>) {
  return std::make_unique<StoreWatch>(SidebarQueries::watchPage(database_, uid, std::move(onRecord)));
}

}  // namespace vellumo
