/*
 * Adds an option inside one labelled unit of work, where the property is read and its type decides
 * whether it can take an option and in which group that starts.
 */
#include "store/collections/property_option_actions.h"

#include "store/collections/collection_repository.h"
#include "store/collections/edit_collection_schema.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<PropertyOption> PropertyOptionActions::add(std::string propertyUid, std::string name) {
  std::string label = EditCollectionSchema::kLabel;
  // The body owns its strings and borrows this object, which must live until the task is done.
  auto body = [this, propertyUid = std::move(propertyUid), name = std::move(name)](SqlSession& s) {
    const std::optional<PropertyDef> property = repository_.propertyByUid(s, propertyUid);
    // A property that is gone counts as unsupported, so the one test below refuses both cases.
    const PropertyType type = property ? property->propertyType() : PropertyType::unsupported;
    if (type != PropertyType::select && type != PropertyType::multiSelect && type != PropertyType::status) {
      throw PageOpException(PageOpException::kMissing);
    }
    std::optional<StatusGroup> group;
    if (type == PropertyType::status) group = StatusGroup::todo;
    return repository_.addOption(s, name, propertyUid, group);
  };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  PropertyOption added = co_await std::move(task);
  co_return added;
}

}  // namespace vellumo
