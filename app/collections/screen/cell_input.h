// What a table cell's in-place editor starts with and what its typed text
// becomes, and which stored url values may be opened as links.
#pragma once

#include <optional>
#include <string>

#include "model/collections/property_def.h"
#include "model/properties/property_value.h"

namespace vellumo {

// Created and edited times and unsupported properties change by themselves
// or not at all.
bool isUserEditable(const PropertyDef& property);

// Text, number and url values are edited as text in their cell.
bool isEditedInPlace(PropertyType type);

// The editor's first text: the plain text of a text value, a number as
// numberEditText writes it, a url as stored; empty for anything else.
std::string cellEditText(PropertyType type, const std::optional<PropertyValue>& value, const std::string& localeName);

struct CellInput {
  bool accepted = false;
  std::optional<PropertyValue> value;  // none clears the cell
  friend bool operator==(const CellInput&, const CellInput&) = default;
};

// A blank text clears the cell; a number must read with parseNumberInput,
// a url must pass the link check (and is stored as completed there); any
// other type refuses.
CellInput parseCellInput(PropertyType type, const std::string& text);

// The address a stored url value opens: only what the link check accepts
// (http, https with a usable host, mailto), in its completed form. A value
// that arrived from elsewhere with another scheme is shown as text only.
std::optional<std::string> openableLink(const std::string& stored);

}  // namespace vellumo
