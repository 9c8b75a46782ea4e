// What the one-field value prompts (text, number, address) make of what the
// user typed, and what a checkbox becomes when it is toggled. The prompts
// only answer; the caller writes the change.
//
//   textPromptChange("a", " b ")      -> changed, TextValue " b "
//   numberPromptChange(2, "2")        -> unchanged
//   urlPromptChange("", "example.com") -> changed, UrlValue "https://example.com"
#pragma once

#include <optional>
#include <string>

#include "model/properties/property_value.h"

namespace vellumo {

struct ValueChange {
  bool changed = false;
  std::optional<PropertyValue> value;  // none with `changed` clears the value
  friend bool operator==(const ValueChange&, const ValueChange&) = default;
};

// None means the prompt was cancelled. The same text changes nothing; a text
// with no visible character clears the value; any other is kept as typed,
// spaces around it included, as one plain run.
ValueChange textPromptChange(const std::string& initial, const std::optional<std::string>& answer);

// A number field's text is valid when it is blank or reads as a number.
bool isValidNumberText(const std::string& text);
// Only digits, ".", ",", "-" and spaces can be typed into a number field.
std::string numberFieldCharacters(const std::string& text);
// None: cancelled or left while invalid. Emptying the field clears a number
// (and changes nothing where there was none); a number equal to the initial
// one changes nothing.
ValueChange numberPromptChange(std::optional<double> initial, const std::optional<std::string>& answer);

// An address field's text is valid when it is blank or passes the link check.
bool isValidUrlText(const std::string& text);
// The link an address field's Open button opens, when the text passes.
std::optional<std::string> urlFieldLink(const std::string& text);
// None: cancelled or left while invalid. The answer is stored in its
// completed form ("https://" put in front of a bare host); a blank answer
// clears the value; the initial address changes nothing.
ValueChange urlPromptChange(const std::string& initial, const std::optional<std::string>& answer);

// A missing or non-checkbox value counts as unticked.
PropertyValue toggledCheckbox(const std::optional<PropertyValue>& current);

}  // namespace vellumo
