// PropertyLabels: the localized names shown for properties, property types
// and group or filter values, and the labels the cell texts take from the
// current screen's catalogues.
#pragma once

#include <string>

#include "collections/cell_text.h"
#include "model/collections/collection_schema.h"
#include "model/collections/property_def.h"
#include "model/properties/property_type.h"

namespace vellumo {

class AppLocalizations;
class VellumoCoreLocalizations;

struct PropertyLabels {
  // The catalogue's name of the type; a url property is "URL" in every
  // language.
  static std::string defaultName(const AppLocalizations& app, PropertyType type);
  // The property's name when it is not blank (shown untrimmed), else the
  // default name of its type.
  static std::string displayName(const AppLocalizations& app, const PropertyDef& property);
  // The text of a group key or a filter value: the empty key is the
  // no-value text naming the property; a checkbox's "true" is the checked
  // text and any other key the unchecked one; else the name of the option
  // with that uid, or the empty text.
  static std::string valueLabel(const AppLocalizations& app, const std::string& key, const PropertyDef* property,
                                const CollectionSchema& schema);
  static CellTextLabels cellTextLabels(const AppLocalizations& app, const VellumoCoreLocalizations& core);
};

}  // namespace vellumo
