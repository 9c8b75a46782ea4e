/*
 * Picks the kit icon of a property type in one switch that keeps no state, with a general icon as
 * the fallback after it.
 */
#include "collections/screen/ui/property_type_icon.h"

namespace vellumo {

kits::FwIcons propertyTypeIcon(PropertyType type) {
  using kits::FwIcons;
  switch (type.value()) {
    case PropertyType::text: return FwIcons::propertyText;
    case PropertyType::number: return FwIcons::numeric;
    case PropertyType::select: return FwIcons::propertySelect;
    case PropertyType::multiSelect: return FwIcons::propertyMultiSelect;
    case PropertyType::status: return FwIcons::propertyStatus;
    case PropertyType::date: return FwIcons::calendarDate;
    case PropertyType::checkbox: return FwIcons::checkSquare;
    case PropertyType::url: return FwIcons::link;
    case PropertyType::relation: return FwIcons::propertyRelation;
    case PropertyType::createdTime: return FwIcons::clock;
    case PropertyType::editedTime: return FwIcons::editPen;
    // Leaves the switch for the info icon below, which also covers a value that matches no case,
    // so callers get an icon for any type.
    case PropertyType::unsupported: break;
  }
  return FwIcons::info;
}

}  // namespace vellumo
