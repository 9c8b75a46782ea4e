/*
 * Converts between a cell's stored value and the text typed in its editor. cellEditText() gives
 * the editor its text and parseCellInput() turns typed text back into a value; both cover the
 * three types that isEditedInPlace() names. A url goes through the same link check when it is
 * typed and when it is opened.
 */
#include "collections/screen/cell_input.h"

#include <algorithm>
#include <cctype>

#include <QtCore/QString>

#include "collections/screen/number_input.h"
#include "model/blocks/inline_content.h"
#include "editor/input/link_target.h"

namespace vellumo {
namespace {

}  // namespace

bool isUserEditable(const PropertyDef& property) {
  const auto type = property.propertyType().value();
  return type != PropertyType::createdTime && type != PropertyType::editedTime && type != PropertyType::unsupported;
}

bool isEditedInPlace(PropertyType type) {
  return type == PropertyType::text || type == PropertyType::number || type == PropertyType::url;
}

std::string cellEditText(PropertyType type, const std::optional<PropertyValue>& value, const std::string& localeName) {
  if (!value) return {};
  if (type == PropertyType::text) {
    // A value of another kind than the type expects gives the empty text.
    if (const auto* text = value->as<TextValue>()) return InlineContent::toPlainText(text->runs);
  } else if (type == PropertyType::number) {
    if (const auto* number = value->as<NumberValue>()) return numberEditText(number->n, localeName);
  } else if (type == PropertyType::url) {
    if (const auto* url = value->as<UrlValue>()) return url->url;
  }
  return {};
}

CellInput parseCellInput(PropertyType type, const std::string& text) {
  // Tested before the blank check, so blank text cannot clear a cell of another type, such as a
  // select.
  if (!isEditedInPlace(type)) return {};
  // Accepted without a value means clear; the bare {} returned elsewhere here means refused.
  if (isBlankText(text)) return {true, std::nullopt};
  if (type == PropertyType::text) return {true, PropertyValue(TextValue{InlineContent::fromText(text)})};
  if (type == PropertyType::number) {
    const auto number = parseNumberInput(text);
    if (!number) return {};
    return {true, PropertyValue(NumberValue{*number})};
  }
  // Only a url gets this far.
  const auto link = normalizeLinkTarget(QString::fromStdString(text));
  if (!link) return {};
  return {true, PropertyValue(UrlValue{link->toStdString()})};
}

std::optional<std::string> openableLink(const std::string& stored) {
  if (isBlankText(stored)) return std::nullopt;
  const auto link = normalizeLinkTarget(QString::fromStdString(stored));
  if (!link) return std::nullopt;
  return link->toStdString();
}

}  // namespace vellumo
