/*
 * Loads the collections a relation may point to and creates one property, recording each step in
 * the dialog's state. Both events copy the current state after their awaits, change their own
 * fields and go through publish(), so neither overwrites what the other has set. A create that
 * fails ends in refused(), which makes the dialog ready for another try.
 */
#include "collections/screen/new_property_controller.h"

#include "collections/screen/collection_failures.h"
#include "store/collection_screen/property_reads.h"
#include "store/collections/edit_collection_schema.h"
#include "store/write/page_op_exception.h"

namespace vellumo {

NewPropertyController::NewPropertyController(std::string collectionUid, PropertyReads& reads,
                                             EditCollectionSchema& schema)
    : collectionUid_(std::move(collectionUid)), reads_(reads), schema_(schema) {}

NewPropertyController::~NewPropertyController() { close(); }

// A task may end after close(); its result is then dropped here.
void NewPropertyController::publish(NewPropertyState next) {
  if (!closed_) setState(std::move(next));
}

void NewPropertyController::refused(NewPropertyFailure failure) {
  NewPropertyState next = state();
  next.status = NewPropertyStatus::ready;
  next.failure = failure;
  ++next.failureSerial;
  publish(std::move(next));
}

QCoro::Task<void> NewPropertyController::send(LoadRelationTargets) {
  // Stays empty when the read fails: the former targets are kept, and the dialog still leaves
  // loading.
  std::optional<std::vector<Page>> targets;
  try {
    targets = co_await scope().await([&] { return reads_.liveCollections(); });
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    logCollectionsFailure(error);
  }
  NewPropertyState next = state();
  // Only loading becomes ready. If a create has begun meanwhile, its status must stay, or the
  // check in send(CreateProperty) would let a second one through.
  if (next.status == NewPropertyStatus::loading) next.status = NewPropertyStatus::ready;
  if (targets) next.targets = std::move(*targets);
  publish(std::move(next));
}

QCoro::Task<void> NewPropertyController::send(CreateProperty event) {
  if (state().status == NewPropertyStatus::creating || state().status == NewPropertyStatus::created) co_return;
  NewPropertyState creating = state();
  creating.status = NewPropertyStatus::creating;
  publish(std::move(creating));
  try {
    const std::string uid = collectionUid_;
    PropertyDef made = co_await scope().await([&] {
      return schema_.addProperty(uid, event.name, event.type, event.optionNames, event.twoWay, event.target);
    });
    NewPropertyState next = state();
    next.status = NewPropertyStatus::created;
    next.created = std::move(made);
    publish(std::move(next));
  } catch (const ScopeEnded&) {
    throw;
  } catch (const PageOpException& refusal) {
    // A typed refusal is not logged here; its code decides between the property limit and the
    // general failure.
    refused(refusal.code() == PageOpException::kTooManyProperties ? NewPropertyFailure::tooMany
                                                                  : NewPropertyFailure::failed);
  } catch (const std::exception& error) {
    logUnexpectedFailure(error);
    refused(NewPropertyFailure::failed);
  }
}

}  // namespace vellumo
