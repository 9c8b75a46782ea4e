// NewPropertyController: the state holder of the new-property dialog.
//
// It lists the collections a relation may point to, creates the property
// once the user confirms, and tells why a create was refused, in
// particular the limit of live properties per collection, so that the
// dialog can say so. A second confirmation while a create runs, or after
// one succeeded, adds nothing.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "model/collections/property_def.h"
#include "model/properties/property_type.h"
#include "collections/screen/collection_events.h"
#include "platform/state_holder.h"
#include "store/pages/page.h"

namespace vellumo {

class EditCollectionSchema;
class PropertyReads;

enum class NewPropertyStatus { loading, ready, creating, created };
enum class NewPropertyFailure { failed, tooMany };

struct NewPropertyState {
  NewPropertyStatus status = NewPropertyStatus::loading;
  std::vector<Page> targets;  // collections a relation may target
  std::optional<PropertyDef> created;
  std::optional<NewPropertyFailure> failure;
  // Raised at every refusal, so the same refusal twice is a new state.
  int failureSerial = 0;
  friend bool operator==(const NewPropertyState&, const NewPropertyState&) = default;
};

struct LoadRelationTargets {};
struct CreateProperty {
  std::string name;
  PropertyType type = PropertyType::text;
  std::vector<std::string> optionNames;  // a new status's todo, doing and done
  std::optional<std::string> target;     // a relation's collection
  bool twoWay = true;
};

class NewPropertyController : public StateHolder<NewPropertyState> {
 public:
  // Borrows both, which must outlive it.
  NewPropertyController(std::string collectionUid, PropertyReads& reads, EditCollectionSchema& schema);
  ~NewPropertyController();

  const std::string& collectionUid() const { return collectionUid_; }

  QCoro::Task<void> send(LoadRelationTargets event);
  QCoro::Task<void> send(CreateProperty event);

  template <typename Event>
  void add(Event event) {
    if (!closed_) startCollectionEvent(scope(), [this](auto e) { return send(std::move(e)); }, std::move(event));
  }

  void close() { closed_ = true; }

 private:
  void publish(NewPropertyState next);
  void refused(NewPropertyFailure failure);

  std::string collectionUid_;
  PropertyReads& reads_;
  EditCollectionSchema& schema_;
  bool closed_ = false;
};

}  // namespace vellumo
