/*
 * Decides what the answer of a one-field prompt does to the stored value: nothing, a clear, or a
 * new typed value. A missing answer changes nothing; after that, unchanged, blank and unreadable
 * texts are sorted out, and what is left is wrapped in a PropertyValue. The number and address
 * checks read the text with the same parsers as the change functions, so both agree on what is
 * valid.
 */
#include "collections/editors/value_prompt_rules.h"

#include <QtCore/QString>

#include "collections/screen/number_input.h"
#include "model/blocks/inline_content.h"
#include "editor/input/link_target.h"

namespace vellumo {

ValueChange textPromptChange(const std::string& initial, const std::optional<std::string>& answer) {
  // Compared before the blank test, so an initial " " answered as " " is left alone instead of
  // cleared.
  if (!answer || *answer == initial) return {};
  if (isBlankText(*answer)) return {true, std::nullopt};
  return {true, PropertyValue(TextValue{InlineContent::fromText(*answer)})};
}

bool isValidNumberText(const std::string& text) { return isBlankText(text) || parseNumberInput(text).has_value(); }

std::string numberFieldCharacters(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == ' ') kept.push_back(c);
  }
  return kept;
}

ValueChange numberPromptChange(std::optional<double> initial, const std::optional<std::string>& answer) {
  if (!answer) return {};
  if (isBlankText(*answer)) return initial ? ValueChange{true, std::nullopt} : ValueChange{};
  const auto number = parseNumberInput(*answer);
  if (!number || (initial && *number == *initial)) return {};
  return {true, PropertyValue(NumberValue{*number})};
}

std::optional<std::string> urlFieldLink(const std::string& text) {
  const auto link = normalizeLinkTarget(QString::fromStdString(text));
  if (!link) return std::nullopt;
  return link->toStdString();
}

bool isValidUrlText(const std::string& text) { return isBlankText(text) || urlFieldLink(text).has_value(); }

ValueChange urlPromptChange(const std::string& initial, const std::optional<std::string>& answer) {
  if (!answer) return {};
  std::string completed;
  if (!isBlankText(*answer)) {
    const auto link = urlFieldLink(*answer);
    if (!link) return {};
    completed = *link;
  }
  if (completed == initial) return {};
  if (completed.empty()) return {true, std::nullopt};
  return {true, PropertyValue(UrlValue{completed})};
}

PropertyValue toggledCheckbox(const std::optional<PropertyValue>& current) {
  const auto* box = current ? current->as<CheckboxValue>() : nullptr;
  // Only an existing ticked box gives false; no value, or one of another type, gives true.
  return PropertyValue(CheckboxValue{!(box && box->checked)});
}

}  // namespace vellumo
