// The kit icon of each property type, wherever a property or a type is
// drawn (column headers, property lists, type choices).
#pragma once

#include "model/properties/property_type.h"
#include "kits/fenwyk/fw_icons.h"

namespace vellumo {

kits::FwIcons propertyTypeIcon(PropertyType type);

}  // namespace vellumo
