// A real database in a temporary folder of this run's own (the process id
// in its name, so two runs at once keep apart) with the store parts the
// page benchmarks share; the database is closed and the folder removed at
// the end, after what a benchmark's world adds has gone.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/pages/page_repository.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

#include "../store/bench_support.h"

namespace vellumo::bench {

struct PageStoreWorld {
  std::filesystem::path folder;
  std::unique_ptr<AppDatabase> db;
  NullSink sink;
  HlcSource stamps{sink};
  std::unique_ptr<StoreContext> context;
  std::unique_ptr<UnitOfWork> unitOfWork;
  std::unique_ptr<PageRepository> pages;

  explicit PageStoreWorld(const std::string& name)
      : folder(runFolder(name)) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(databaseFile());
    context = std::make_unique<StoreContext>(*db, sink, SystemClock::instance());
    unitOfWork = std::make_unique<UnitOfWork>(*db);
    pages = std::make_unique<PageRepository>(*context, stamps, SystemClock::instance());
  }
  PageStoreWorld(const PageStoreWorld&) = delete;
  PageStoreWorld& operator=(const PageStoreWorld&) = delete;
  ~PageStoreWorld() {
    pages.reset();
    unitOfWork.reset();
    context.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path databaseFile() const { return folder / "db.sqlite"; }
};

}  // namespace vellumo::bench
