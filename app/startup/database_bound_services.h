// DatabaseBoundServices: the long-lived services that hold the open
// database, directly or through the StoreContext, and their re-initialisation
// over a new database.
//
// The reset order is fixed here, by name. A subsystem that registers one of
// these services binds its type to the name once (bind<T>); a name nobody
// bound, or a bound type that is not registered in the container, is
// skipped. Services outside the list are factories or survive a swap
// unchanged.
//
// UI thread only.
#pragma once

#include <QCoroTask>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/service_locator.h"

namespace vellumo {

class AppDatabase;

class DatabaseBoundServices {
 public:
  // The services that hold the database, reset in this order.
  static constexpr std::array<std::string_view, 18> kTypes = {
      "PageRepository",      "BlockRepository",   "CollectionRepository", "LinkQueries",
      "SearchRepository",    "AttachmentRepository", "SearchIndexWriter", "LinkIndexWriter",
      "HlcSource",           "AttachmentDownloads", "AttachmentFiles",   "BlockClipboard",
      "AccountSyncController", "AttachmentBlobSync", "SyncChangeSink",   "SyncEngine",
      "SyncApplier",         "SyncLocalStore"};
  // The two UI services reset after them, in this order.
  static constexpr std::array<std::string_view, 2> kUiTypes = {"OpenEditorCache", "DataSectionController"};

  // A new database object over a new connection to the same file.
  using DatabaseFactory = std::function<std::shared_ptr<AppDatabase>()>;
  // One reset; may wait (a service that closes asynchronously).
  using Reset = std::function<QCoro::Task<void>(ServiceLocator&)>;
  // Builds a StoreContext over the database and registers it (the call runs
  // inside a replacement window).
  using StoreContextBuilder = std::function<void(ServiceLocator&, const std::shared_ptr<AppDatabase>&)>;

  // Why the services are re-initialised: a swap replaced the files; a
  // migration retry reopens the same file, whose unsent changes must stay.
  enum class Reason { workspaceSwap, migrationRetry };

  // `locator` must outlive this object.
  DatabaseBoundServices(ServiceLocator& locator, DatabaseFactory newDatabase);
  DatabaseBoundServices(const DatabaseBoundServices&) = delete;
  DatabaseBoundServices& operator=(const DatabaseBoundServices&) = delete;

  // Binds a name of kTypes or kUiTypes to T's lazy singleton: the reset
  // drops its instance (running its dispose) when T is registered. Throws
  // std::invalid_argument for a name of neither list.
  template <typename T>
  void bind(std::string_view name) {
    bindReset(name, [](ServiceLocator& locator) -> QCoro::Task<void> {
      if (locator.isRegistered<T>()) locator.resetLazySingleton<T>();
      co_return;
    });
  }
  // The same with a reset of the caller's own.
  void bindReset(std::string_view name, Reset reset);
  void setStoreContextBuilder(StoreContextBuilder build) { buildStoreContext_ = std::move(build); }

  // Registers a new AppDatabase in place of the old one, runs every bound
  // reset in order (each awaited; a failure is logged under "workspace" and
  // the rest still run), rebuilds the StoreContext when a builder is set,
  // after a swap clears the sync bookkeeping of the new database, and closes
  // the old database, so a service of the old graph that someone still
  // holds fails with DatabaseClosedError. Fails when the database or the
  // StoreContext cannot be registered, or the bookkeeping reset fails.
  QCoro::Task<void> reinitialise(Reason reason);

  // Deletes the outbox, the parked records and the sync meta rows except
  // the clock ("hlc_*") and the seen-settings marks ("settings_seen:*"), in
  // each table only when it exists.
  static QCoro::Task<void> resetSyncBookkeeping(AppDatabase& database);

 private:
  ServiceLocator& locator_;
  DatabaseFactory newDatabase_;
  std::map<std::string, Reset, std::less<>> resets_;
  StoreContextBuilder buildStoreContext_;
};

}  // namespace vellumo
