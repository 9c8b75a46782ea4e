// The entry list's rules without widgets: which values a row previews,
// where a dragged or moved entry lands, and how fast the list scrolls while
// a drag nears its edges.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/collections/collection_schema.h"
#include "model/collections/property_def.h"
#include "model/properties/property_value.h"
#include "model/collections/view_entry.h"

namespace vellumo {

// Created and edited times are never empty; a missing value, a relation
// without pages, a blank address or text, and options the schema does not
// know are; numbers, dates and checkboxes are not.
bool isEmptyValueFor(const PropertyDef& property, const std::optional<PropertyValue>& value,
                     const CollectionSchema& schema);

// The first three visible properties that have something to show: times
// and checkboxes always, others when their value is not empty.
std::vector<PropertyDef> previewProperties(const ViewEntry& entry, const std::vector<PropertyDef>& visible,
                                           const CollectionSchema& schema);

// The entry to place `moved` after when it is dropped before or after
// `target`; none: the first place.
std::optional<std::string> moveAnchor(const std::vector<ViewEntry>& entries, const std::string& moved,
                                      const std::string& target, bool before);

// Points per tick of the auto-scroll for a pointer at `y` in a list that
// spans top..bottom: 2 to 14 inside the 48-point zone at either edge
// (fastest at the edge, negative upwards), else 0.
double autoScrollSpeed(double y, double top, double bottom);

}  // namespace vellumo
