// DatabaseBoundServices: the replacement of the open workspace.
//
// Everything that holds the open database, directly or through the
// StoreContext, is part of the Workspace and goes with it. A few services
// live outside it and hold one of its parts (the account's watch over this
// computer's data, the open editors); each adds a reset here that lets go of
// the part, so that its next lookup builds it over the new workspace.
//
// UI thread only.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

#include "platform/service_locator.h"

namespace vellumo {

class AppDatabase;
class CurrentWorkspace;

class DatabaseBoundServices {
 public:
  // One reset; may wait (a service that closes asynchronously).
  using Reset = std::function<QCoro::Task<void>(ServiceLocator&)>;

  // Why the workspace is replaced: a swap replaced the files; a migration
  // retry reopens the same file, whose unsent changes must stay.
  enum class Reason { workspaceSwap, migrationRetry };

  // `locator` must outlive this object.
  DatabaseBoundServices(ServiceLocator& locator, std::shared_ptr<CurrentWorkspace> workspace);
  DatabaseBoundServices(const DatabaseBoundServices&) = delete;
  DatabaseBoundServices& operator=(const DatabaseBoundServices&) = delete;

  // A service outside the workspace that holds a part of it: its reset runs
  // after each replacement, in the order added.
  void addDependent(Reset reset) { dependents_.push_back(std::move(reset)); }

  // Builds a new workspace over a new connection and makes it the current
  // one, runs every dependent's reset in order (each awaited; a failure is
  // logged under "workspace" and the rest still run), after a swap clears
  // the sync bookkeeping of the new database, then stops the old
  // workspace's sync (awaited, settled) and closes the old database
  // and lets the old workspace go: it is destroyed here unless a screen
  // still holds a part of it, whose queries then fail with
  // DatabaseClosedError. Fails, keeping the current workspace, when the new
  // one cannot be built; fails when the bookkeeping reset fails.
  QCoro::Task<void> reinitialise(Reason reason);

  // Deletes the outbox, the parked records and the sync meta rows except
  // the clock ("hlc_*") and the seen-settings marks ("settings_seen:*"), in
  // each table only when it exists.
  static QCoro::Task<void> resetSyncBookkeeping(AppDatabase& database);

 private:
  ServiceLocator& locator_;
  std::shared_ptr<CurrentWorkspace> workspace_;
  std::vector<Reset> dependents_;
};

}  // namespace vellumo
