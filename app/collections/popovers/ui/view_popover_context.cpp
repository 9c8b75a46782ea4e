/*
 * Gives the popovers a property's label and icon, with a fallback for a blank name or an unset
 * typeIcon.
 */
#include "collections/popovers/ui/view_popover_context.h"

#include "collections/property_labels.h"

namespace vellumo {

QString ViewPopoverContext::displayName(const PropertyDef& property) const {
  return QString::fromStdString(PropertyLabels::displayName(words.app, property));
}

QString ViewPopoverContext::labelOf(const std::string& uid) const {
  // Tested before the schema, so "title" never reaches the property lookup.
  if (uid == "title") return titleLabel;
  const PropertyDef* property = schema.propertyByUid(uid);
  return property ? displayName(*property) : QString();
}

kits::FwIcons ViewPopoverContext::iconOf(const PropertyDef& property) const {
  return typeIcon ? typeIcon(property.propertyType()) : kits::FwIcons::info;
}

}  // namespace vellumo
