// CellText: the text of one property value wherever a value is shown as
// text (table cells, list rows, the entry properties panel, summaries and
// the export).
//
// Created and edited times show the entry's own times; numbers follow the
// property's number format; dates are the locale's medium date, with the
// time when the value has one; options show their names; relations the
// titles of the linked pages.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "model/collections/collection_schema.h"
#include "model/collections/property_def.h"
#include "model/properties/property_value.h"

namespace vellumo {

// The localized texts the cell text needs, from the current screen's
// catalogues.
struct CellTextLabels {
  std::string today;      // the relative "today" date
  std::string checked;    // a checked checkbox
  std::string unchecked;  // an unchecked checkbox
  std::string untitled;   // a linked page whose title is blank
};

struct CellText {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  // The text of `value` (none: no value) of `property`; the empty text for
  // no value, none for a value of a kind the property's text has no form
  // for. `locale` is the catalogue's locale name ("de", "pt_BR").
  static std::optional<std::string> format(const PropertyDef& property, const std::optional<PropertyValue>& value,
                                           const CollectionSchema& schema, Time createdAt, Time editedAt,
                                           const std::string& locale, const CellTextLabels& labels);
};

}  // namespace vellumo
