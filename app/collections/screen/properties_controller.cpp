/*
 * Keeps the panel's list in step with the store and carries out its commands. WatchProperties
 * subscribes and loads once; each later change adds a ReloadProperties. Commands run through
 * guarded(), which turns a failure into a notice, and leave the list to the next reload, except
 * that a reorder may show its result first. Overlapping loads share a counter by which an
 * overtaken one drops its result.
 */
#include "collections/screen/properties_controller.h"

#include <algorithm>
#include <memory>

#include "collections/screen/collection_failures.h"
#include "store/collection_screen/property_reads.h"
#include "store/collections/collection_service.h"

namespace vellumo {

PropertiesController::PropertiesController(std::string collectionUid, PropertyReads& reads,
                                           const CollectionService& service)
    : collectionUid_(std::move(collectionUid)), reads_(reads), service_(service) {}

PropertiesController::~PropertiesController() { close(); }

// closed_ silences publish(), notify() and the watch's callback. Tasks already running are not
// stopped here, but their results no longer reach the state.
void PropertiesController::close() {
  closed_ = true;
  watch_.cancel();
}

void PropertiesController::publish(PropertiesState next) {
  if (!closed_) setState(std::move(next));
}

void PropertiesController::notify(PropertiesNoticeKind kind, std::optional<std::string> propertyUid) {
  if (closed_) return;
  PropertiesState next = state();
  // The fresh id keeps two equal outcomes apart; without it a second failure would compare equal
  // to the first.
  next.notice = PropertiesNotice{++noticeCounter_, kind, std::move(propertyUid)};
  publish(std::move(next));
}

QCoro::Task<void> PropertiesController::send(WatchProperties) {
  if (closed_) co_return;
  // A repeated WatchProperties replaces the former subscription; with both alive, each change
  // would load twice.
  watch_.cancel();
  // The watch answers once at once with the present state: that answer is
  // the load below, not a change.
  auto first = std::make_shared<bool>(true);
  // The flag is shared because the callback stays in use after this coroutine has ended. The first
  // call finds true and returns; the later ones find false and reload.
  watch_ = reads_.watch(scope().bind([this, first] {
    if (std::exchange(*first, false)) return;
    if (!closed_) add(ReloadProperties{});
  }));
  auto task = load();
  co_await std::move(task);
}

QCoro::Task<void> PropertiesController::send(ReloadProperties) {
  auto task = load();
  co_await std::move(task);
}

QCoro::Task<void> PropertiesController::load() {
  // Each load takes a number. When load 2 starts while load 1 waits, loadsStarted_ is 2, so load 1
  // finds that 1 differs and leaves the state to load 2.
  const int started = ++loadsStarted_;
  try {
    const std::string uid = collectionUid_;
    std::optional<Page> page = co_await scope().await([&] { return reads_.page(uid); });
    if (!page || !page->isCollection()) {
      if (started != loadsStarted_) co_return;
      // Only the status changes; the collection and properties of an earlier load stay in the
      // state.
      PropertiesState next = state();
      next.status = PropertiesStatus::notFound;
      publish(std::move(next));
      co_return;
    }
    std::vector<PropertyDef> properties = co_await scope().await([&] { return reads_.liveProperties(uid); });
    // A later load has started meanwhile and reads a fresher store.
    if (started != loadsStarted_) co_return;
    PropertiesState next = state();
    next.status = PropertiesStatus::ready;
    next.collection = std::move(page);
    next.properties = std::move(properties);
    publish(std::move(next));
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    // A failed load leaves the status and list as they were, and a later reload may still replace
    // them.
    logCollectionsFailure(error);
  }
}

// Answers whether the action completed, so that the caller sends its success notice only then. The
// action is a coroutine lambda whose captures live in the lambda object; taking it by value keeps
// that object in this frame until the await ends.
QCoro::Task<bool> PropertiesController::guarded(std::function<QCoro::Task<void>()> action) {
  try {
    co_await scope().await([&] { return action(); });
    co_return true;
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    logUnexpectedFailure(error);
    notify(PropertiesNoticeKind::failed, std::nullopt);
  }
  co_return false;
}

QCoro::Task<void> PropertiesController::send(DeleteListedProperty event) {
  const CollectionService& service = service_;
  // Copied into the action, which then depends on neither the event nor this frame.
  const std::string uid = event.propertyUid;
  const bool done = co_await scope().await([&] {
    return guarded([&service, uid]() -> QCoro::Task<void> {
      auto deleted = service.deleteProperty(uid);
      co_await std::move(deleted);
    });
  });
  // The row itself is not removed here; the reload after the store's change does that.
  if (done) notify(PropertiesNoticeKind::deleted, uid);
}

QCoro::Task<void> PropertiesController::send(HidePropertyEverywhere event) {
  const CollectionService& service = service_;
  const std::string uid = event.propertyUid;
  const bool done = co_await scope().await([&] {
    return guarded([&service, uid]() -> QCoro::Task<void> {
      auto hidden = service.hideEverywhere(uid);
      co_await std::move(hidden);
    });
  });
  if (done) notify(PropertiesNoticeKind::hidden, uid);
}

QCoro::Task<void> PropertiesController::send(ReorderProperties event) {
  // Builds the new order from the definitions already listed, skipping unknown uids. With A, B and
  // C listed, the order C, A, B matches three of three and is shown at once; C, A matches only
  // two, so the list waits for the store.
  std::vector<PropertyDef> matched;
  for (const auto& uid : event.propertyUids) {
    const auto& listed = state().properties;
    auto found = std::find_if(listed.begin(), listed.end(), [&](const PropertyDef& p) { return p.uid == uid; });
    if (found != listed.end()) matched.push_back(*found);
  }
  if (matched.size() == state().properties.size()) {
    PropertiesState next = state();
    next.properties = std::move(matched);
    publish(std::move(next));
  }
  const CollectionService& service = service_;
  // The service gets the uids as the event gave them, even when the list could not show that
  // order.
  auto task = guarded([&service, collection = collectionUid_, uids = std::move(event.propertyUids)]() -> QCoro::Task<void> {
    auto reordered = service.reorderProperties(collection, uids);
    co_await std::move(reordered);
  });
  co_await std::move(task);
}

QCoro::Task<void> PropertiesController::send(MoveProperty event) {
  std::vector<std::string> ids;
  for (const auto& property : state().properties) ids.push_back(property.uid);
  const auto found = std::find(ids.begin(), ids.end(), event.propertyUid);
  if (found == ids.end()) co_return;
  const auto from = static_cast<int>(found - ids.begin());
  const int to = from + event.delta;
  // A step past either end is ignored, not cut to the end.
  if (event.delta == 0 || to < 0 || to >= static_cast<int>(ids.size())) co_return;
  ids.erase(ids.begin() + from);
  // `to` counts in the list without the moved item. In A, B, C, moving A by 1 leaves B, C after
  // the erase and inserts A at 1, giving B, A, C.
  ids.insert(ids.begin() + to, event.propertyUid);
  // Sent on as a full reorder, so a move gets the same early display and the same failure notice.
  auto task = send(ReorderProperties{std::move(ids)});
  co_await std::move(task);
}

}  // namespace vellumo
