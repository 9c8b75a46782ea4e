// EntryPropertiesController: the state holder of the properties panel at the
// top of a collection entry's page. It loads the entry, reloads it 250 ms
// after the last of a burst of committed writes, and writes edited values.
//
// Loads may overlap (a reload while a slow one runs); the state always ends
// with the result of the latest load started, whatever order they finish
// in. A failing load keeps the previous entry; a load that finds no entry
// (the page is gone or no longer an entry) empties the panel.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/properties/property_value.h"
#include "platform/state_holder.h"
#include "store/collection_screen/collection_entry_loader.h"
#include "store/engine/watched_query.h"

namespace vellumo {

class PendingTimer;
class TimerSource;

struct EntryPropertiesState {
  std::optional<CollectionEntry> entry;  // none until the first load, or when there is no entry
  bool loaded = false;                   // a load has finished
  bool operator==(const EntryPropertiesState&) const = default;
};

// What the panel reads and writes through; borrowed by the controller.
struct EntryPropertiesPorts {
  std::function<QCoro::Task<std::optional<CollectionEntry>>(std::string pageUid)> load;
  std::function<QCoro::Task<void>(std::string pageUid, std::string propertyUid, std::optional<PropertyValue>)> write;
  std::function<WatchSubscription(std::function<void()> onChange)> watch;
};

class EntryPropertiesController final : public StateHolder<EntryPropertiesState> {
 public:
  static constexpr std::chrono::milliseconds kReloadPause{250};

  // Borrows the timers, which must outlive it.
  EntryPropertiesController(std::string pageUid, EntryPropertiesPorts ports, TimerSource& timers);
  ~EntryPropertiesController();

  const std::string& pageUid() const { return pageUid_; }
  // The first load and the watch of committed writes.
  void start();
  QCoro::Task<void> load();
  // Writes the value, then loads again. A failure is reported to `failed`
  // (with whether it was an unexpected one, which is also logged).
  QCoro::Task<void> setValue(std::string propertyUid, std::optional<PropertyValue> value);
  std::function<void(bool unexpected)> failed;
  // Loads started and finished, for tests of overlapping loads.
  int loadsStarted() const { return started_; }

 private:
  void changed();

  std::string pageUid_;
  EntryPropertiesPorts ports_;
  TimerSource& timers_;
  std::unique_ptr<PendingTimer> reload_;
  WatchSubscription watch_;
  int started_ = 0;
};

}  // namespace vellumo
