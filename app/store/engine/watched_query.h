// WatchTables and WatchSubscription: the tables a watched read runs again
// on, and the handle that keeps it running.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

#include "store/engine/sql_value.h"

namespace vellumo {

struct TableSpec;

// The tables a watch runs again on, named by the schema's own table specs
// (`{Schema::pages(), Schema::pageVisits()}`), never by free strings.
class WatchTables {
 public:
  WatchTables(std::initializer_list<std::reference_wrapper<const TableSpec>> tables);
  const std::set<std::string>& names() const { return names_; }

 private:
  std::set<std::string> names_;
};

class DatabaseWorker;

// Told on the home thread of each failed run of a watched query.
using WatchErrors = std::function<void(std::exception_ptr)>;

// Keeps one watched query alive. Dropping or cancelling it stops further
// results; a result already on its way is discarded. Move-only; may outlive
// the database (cancelling then does nothing more).
class WatchSubscription {
 public:
  WatchSubscription() = default;
  WatchSubscription(std::weak_ptr<DatabaseWorker> worker, std::uint64_t id, std::shared_ptr<std::atomic<bool>> active);
  ~WatchSubscription();
  WatchSubscription(WatchSubscription&& other) noexcept;
  WatchSubscription& operator=(WatchSubscription&& other) noexcept;
  WatchSubscription(const WatchSubscription&) = delete;
  WatchSubscription& operator=(const WatchSubscription&) = delete;

  void cancel();
  bool active() const { return active_ && *active_; }

 private:
  std::weak_ptr<DatabaseWorker> worker_;
  std::uint64_t id_ = 0;
  std::shared_ptr<std::atomic<bool>> active_;
};

}  // namespace vellumo
