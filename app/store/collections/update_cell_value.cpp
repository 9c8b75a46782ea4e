/*
 * Checks and stores one property value inside a single unit of work. The property is looked up
 * first, because its type decides both whether the value is accepted and where it goes: links
 * through RelationEditor, everything else to the value row. Both checks come before the first
 * write.
 */
#include "store/collections/update_cell_value.h"

#include "store/collections/collection_repository.h"
#include "store/collections/relation_editor.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

// The order of the pages is kept, since setTargets appends new links in that order. No value gives
// an empty list, which clears the relation except for links to pages in the trash.
std::vector<std::string> linkedUids(const std::optional<PropertyValue>& value) {
  std::vector<std::string> uids;
  const RelationValue* relation = value ? value->as<RelationValue>() : nullptr;
  if (relation) {
    for (const auto& page : relation->pages) uids.push_back(page.uid);
  }
  return uids;
}

}  // namespace

bool UpdateCellValue::matchesType(PropertyType type, const PropertyValue& value) {
  switch (type.value()) {
    case PropertyType::text: return value.as<TextValue>() != nullptr;
    case PropertyType::number: return value.as<NumberValue>() != nullptr;
    case PropertyType::select: return value.as<SelectValue>() != nullptr;
    case PropertyType::multiSelect: return value.as<MultiSelectValue>() != nullptr;
    case PropertyType::status: return value.as<StatusValue>() != nullptr;
    case PropertyType::date: return value.as<DateValue>() != nullptr;
    case PropertyType::checkbox: return value.as<CheckboxValue>() != nullptr;
    case PropertyType::url: return value.as<UrlValue>() != nullptr;
    case PropertyType::relation: return value.as<RelationValue>() != nullptr;
    case PropertyType::createdTime:
    case PropertyType::editedTime:
    case PropertyType::unsupported:
      return false;
  }
  // Reached only when the type holds none of the values listed above; it is refused like an
  // unsupported one.
  return false;
}

QCoro::Task<void> UpdateCellValue::call(std::string pageUid, std::string propertyUid,
                                        std::optional<PropertyValue> value) const {
  // The body takes over the strings and the value, so it does not depend on this call's
  // parameters; the repository is only borrowed.
  auto body = [repository = &repository_, pageUid = std::move(pageUid), propertyUid = std::move(propertyUid),
               value = std::move(value)](SqlSession& session) {
    const auto property = repository->propertyByUid(session, propertyUid);
    if (!property || property->deletedAt) throw PageOpException(PageOpException::kMissing);
    const PropertyType type = property->propertyType();
    // An absent value has no kind to compare, so clearing passes this check for every type.
    if (value && !matchesType(type, *value)) throw PageOpException(PageOpException::kType);
    if (type == PropertyType::relation) {
      RelationEditor(*repository).setTargets(session, pageUid, *property, linkedUids(value));
      return;
    }
    // setValue takes the legacy value as an argument, so the one in the row is read first and
    // handed back unchanged. An entry without a row passes none.
    const auto existing = repository->valueOf(session, pageUid, propertyUid);
    repository->setValue(session, pageUid, *property, value, true,
                         existing ? existing->legacyValue : std::nullopt);
  };
  auto task = unitOfWork_.runLabelled("collections", std::move(body));
  co_await std::move(task);
}

}  // namespace vellumo
