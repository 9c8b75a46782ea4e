// PropertyOptionActions: adding an option to a select, multi-select or
// status property, in one write labelled "collections".
#pragma once

#include <QCoroTask>

#include <string>

#include "model/properties/property_option.h"

namespace vellumo {

class CollectionRepository;
class UnitOfWork;

class PropertyOptionActions {
 public:
  // Borrows both, which must outlive this object.
  PropertyOptionActions(const CollectionRepository& repository, UnitOfWork& unitOfWork)
      : repository_(repository), unitOfWork_(unitOfWork) {}
  PropertyOptionActions(const PropertyOptionActions&) = delete;
  PropertyOptionActions& operator=(const PropertyOptionActions&) = delete;

  // Appends an option without colour; a status option starts in the todo
  // group. Fails with PageOpException "missing" when the property is gone
  // or has no options.
  QCoro::Task<PropertyOption> add(std::string propertyUid, std::string name);

 private:
  const CollectionRepository& repository_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
