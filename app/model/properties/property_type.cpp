/*
 * Maps each property type to its name and stored key through one compile-time table that reading
 * and writing share. Reading turns an unknown key, or none, into unsupported, and key() gives
 * nothing for unsupported, so that fallback is never handed on as a key to store.
 */
#include "model/properties/property_type.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

constexpr StoredEnum<PropertyType::Value, 12> kPropertyTypes{{{
    {PropertyType::text, "text"},
    {PropertyType::number, "number"},
    {PropertyType::select, "select"},
    {PropertyType::multiSelect, "multiSelect", "multi_select"},
    {PropertyType::status, "status"},
    {PropertyType::date, "date"},
    {PropertyType::checkbox, "checkbox"},
    {PropertyType::url, "url"},
    {PropertyType::relation, "relation"},
    {PropertyType::createdTime, "createdTime", "created_time"},
    {PropertyType::editedTime, "editedTime", "edited_time"},
    {PropertyType::unsupported, "unsupported", ""},  // never stored
}}};
static_assert(kPropertyTypes.inOrder());

}  // namespace

PropertyType PropertyType::fromName(std::optional<std::string_view> key) {
  return kPropertyTypes.fromStored(key).value_or(unsupported);
}

std::optional<std::string_view> PropertyType::key() const {
  // unsupported has a table row as well, so without this check callers would receive that row's
  // stored text instead of none.
  if (value_ == unsupported) return std::nullopt;
  return kPropertyTypes.stored(value_);
}

std::string_view PropertyType::name() const { return kPropertyTypes.name(value_); }

std::string PropertyType::toString() const { return "PropertyType." + std::string(name()); }

}  // namespace vellumo
