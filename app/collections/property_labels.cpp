/*
 * Chooses the text shown for properties, types and values, converting the catalogues' QString to
 * std::string. displayName() falls back on defaultName(), and valueLabel() uses displayName() to
 * name the property in its no-value text.
 */
#include "collections/property_labels.h"

#include <QString>

#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

std::string PropertyLabels::defaultName(const AppLocalizations& app, PropertyType type) {
  switch (type.value()) {
    case PropertyType::text: return app.propertyTypeText().toStdString();
    case PropertyType::number: return app.propertyTypeNumber().toStdString();
    case PropertyType::select: return app.propertyTypeSelect().toStdString();
    case PropertyType::multiSelect: return app.propertyTypeMultiSelect().toStdString();
    case PropertyType::status: return app.propertyTypeStatus().toStdString();
    case PropertyType::date: return app.propertyTypeDate().toStdString();
    case PropertyType::checkbox: return app.propertyTypeCheckbox().toStdString();
    case PropertyType::url: return "URL";
    case PropertyType::relation: return app.propertyRelation().toStdString();
    case PropertyType::createdTime: return app.propertyTypeCreatedTime().toStdString();
    case PropertyType::editedTime: return app.propertyTypeEditedTime().toStdString();
    // Leaves the switch for the return below, which also serves a value outside the cases.
    case PropertyType::unsupported: break;
  }
  return app.propertyTypeUnsupported().toStdString();
}

std::string PropertyLabels::displayName(const AppLocalizations& app, const PropertyDef& property) {
  // Trimmed only for the test: " Due " is returned with its spaces, while a name of two spaces
  // gives the type's name.
  if (!QString::fromStdString(property.name).trimmed().isEmpty()) return property.name;
  return defaultName(app, property.propertyType());
}

std::string PropertyLabels::valueLabel(const AppLocalizations& app, const std::string& key,
                                       const PropertyDef* property, const CollectionSchema& schema) {
  // Tested before the checkbox case, which would otherwise show the empty key as unchecked.
  if (key.empty()) {
    const std::string name = property ? displayName(app, *property) : std::string();
    return app.groupWithoutValue(QString::fromStdString(name)).toStdString();
  }
  if (property && property->propertyType() == PropertyType::checkbox) {
    return (key == "true" ? app.boxCheckedLabel() : app.boxUncheckedLabel()).toStdString();
  }
  // Looked up by uid in the whole schema, so this step needs no property.
  const PropertyOption* option = schema.optionByUid(key);
  return option ? option->name : std::string();
}

CellTextLabels PropertyLabels::cellTextLabels(const AppLocalizations& app, const VellumoCoreLocalizations& core) {
  // Filled by position: the order must match the fields of CellTextLabels.
  return CellTextLabels{app.dateToday().toStdString(), app.boxCheckedLabel().toStdString(),
                        app.boxUncheckedLabel().toStdString(), core.untitledPageTitle().toStdString()};
}

}  // namespace vellumo
