/*
 * Turns a create event into one store call and shows its progress as state. Both send() overloads
 * first pass begin(), which claims the creating status, then give run() a callable that starts the
 * store's task. run() awaits it in the holder's scope and ends in created with the page, or in
 * failed with a raised serial.
 */
#include "collections/screen/new_collection_controller.h"

#include "collections/screen/collection_failures.h"
#include "store/collections/collection_starters.h"
#include "store/pages/create_collection_page.h"

namespace vellumo {

bool NewCollectionController::begin() {
  const NewCollectionStatus status = state().status;
  // idle and failed pass, which allows a retry. The status changes before the caller first
  // suspends, so an event arriving during the store call is turned away.
  if (status == NewCollectionStatus::creating || status == NewCollectionStatus::created) return false;
  setState({.status = NewCollectionStatus::creating, .page = std::nullopt, .outcomeSerial = state().outcomeSerial});
  return true;
}

template <typename MakeTask>
QCoro::Task<void> NewCollectionController::run(MakeTask make) {
  try {
    Page made = co_await scope().await(make);
    setState({.status = NewCollectionStatus::created, .page = std::move(made), .outcomeSerial = state().outcomeSerial});
  } catch (const ScopeEnded&) {
    // Passed on, so that the end of the scope is not shown as a failed creation.
    throw;
  } catch (const std::exception& error) {
    logUnexpectedFailure(error);
    setState({.status = NewCollectionStatus::failed, .page = std::nullopt, .outcomeSerial = state().outcomeSerial + 1});
  }
}

QCoro::Task<void> NewCollectionController::send(CreateBlankCollection event) {
  if (!begin()) co_return;
  CreateCollectionPage* blank = &blank_;
  // The lambda refers to `event` in this coroutine's frame; awaiting the task here keeps the frame
  // alive while the store works.
  auto task = run([blank, &event] { return blank->create(event.viewName, event.parentUid); });
  co_await std::move(task);
}

QCoro::Task<void> NewCollectionController::send(CreateStarterCollection event) {
  if (!begin()) co_return;
  CollectionStarters* starters = &starters_;
  auto task = run([starters, &event] { return starters->create(event.kind, event.parentUid, event.link, event.texts); });
  co_await std::move(task);
}

QCoro::Task<std::optional<Page>> NewCollectionController::findTasksCollection() {
  auto task = starters_.findTasksCollection();
  std::optional<Page> found = co_await std::move(task);
  co_return found;
}

}  // namespace vellumo
