// UpdateCellValue: stores one property value of one collection entry, from
// whichever screen the change comes.
//
// One write labelled "collections": the property must exist and be live,
// the value must be of the property's kind; a relation value rewrites the
// entry's links (and those of a paired property), any other value is
// written to the value row, keeping the legacy value the row holds from an
// earlier change of type.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "model/properties/property_type.h"
#include "model/properties/property_value.h"

namespace vellumo {

class CollectionRepository;
class UnitOfWork;

class UpdateCellValue {
 public:
  // Borrows both, which must outlive this object.
  UpdateCellValue(const CollectionRepository& repository, UnitOfWork& unitOfWork)
      : repository_(repository), unitOfWork_(unitOfWork) {}
  UpdateCellValue(const UpdateCellValue&) = delete;
  UpdateCellValue& operator=(const UpdateCellValue&) = delete;

  // Sets the value (none clears it). Fails with PageOpException "missing"
  // (no such live property), "type" (a value of another kind) or
  // "relation_target" (an unusable link target), or the store failure
  // "write"; nothing is written then.
  QCoro::Task<void> call(std::string pageUid, std::string propertyUid, std::optional<PropertyValue> value) const;

  // Whether a value of this kind belongs to a property of `type`; never for
  // created and edited times or an unknown type.
  static bool matchesType(PropertyType type, const PropertyValue& value);

 private:
  const CollectionRepository& repository_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
