/*
 * Keeps the state of one entry's properties in step with the store. start() runs the first load
 * and sets the watch; later ticks of the watch set a timer that loads again. Loads are numbered
 * through `started_`, and only the newest one may publish its result. An edit goes through the
 * write port and then loads directly, without waiting for the timer.
 */
#include "collections/entry_properties/entry_properties_controller.h"

#include <utility>

#include "log/diagnostic_log.h"
#include "platform/timer_source.h"
#include "store/write/app_failure.h"

namespace vellumo {
namespace {
constexpr const char* kArea = "entry_properties";
}

EntryPropertiesController::EntryPropertiesController(std::string pageUid, EntryPropertiesPorts ports,
                                                     TimerSource& timers)
    : pageUid_(std::move(pageUid)), ports_(std::move(ports)), timers_(timers) {}

EntryPropertiesController::~EntryPropertiesController() {
  reload_.reset();
  watch_ = {};
}

void EntryPropertiesController::start() {
  scope().start(load(), kArea);
  // The watch answers once at once; only the ticks after it are writes.
  auto first = std::make_shared<bool>(true);
  if (ports_.watch) {
    watch_ = ports_.watch(scope().bind([this, first] {
      if (std::exchange(*first, false)) return;
      changed();
    }));
  }
}

void EntryPropertiesController::changed() {
  // Replacing the pending timer starts the pause anew: ticks at 0, 100 and 200 ms give one load at
  // about 450 ms.
  reload_ = timers_.start(kReloadPause, scope().bind([this] {
    reload_.reset();
    scope().start(load(), kArea);
  }));
}

QCoro::Task<void> EntryPropertiesController::load() {
  const int ticket = ++started_;
  try {
    std::optional<CollectionEntry> entry = co_await scope().await([&] { return ports_.load(pageUid_); });
    // An older load that finishes after a newer one was started says
    // nothing about the entry now.
    if (ticket != started_) co_return;
    setState({std::move(entry), true});
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& e) {
    // A failure after a finished load keeps the entry shown; before one, it still sets `loaded`,
    // with no entry.
    if (ticket == started_ && !state().loaded) setState({std::nullopt, true});
    DiagnosticLog::record(kArea, e);
  }
}

QCoro::Task<void> EntryPropertiesController::setValue(std::string propertyUid, std::optional<PropertyValue> value) {
  try {
    co_await scope().await([&] { return ports_.write(pageUid_, propertyUid, value); });
    // load() handles its own failures, so `failed` reports a failed write and not a failed reload.
    co_await scope().await([&] { return load(); });
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& e) {
    // An AppFailure is an expected refusal: it is reported but not logged.
    const bool unexpected = dynamic_cast<const AppFailure*>(&e) == nullptr;
    if (unexpected) DiagnosticLog::record(kArea, e);
    if (failed) failed(unexpected);
  }
}

}  // namespace vellumo
