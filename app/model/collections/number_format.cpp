#include "model/collections/number_format.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

constexpr StoredEnum<NumberFormat::Value, 4> kNumberFormats{{{
    // plain is the absence of "format", so it is never stored.
    {NumberFormat::plain, "plain", ""},
    {NumberFormat::integer, "integer"},
    {NumberFormat::percent, "percent"},
    {NumberFormat::currency, "currency"},
}}};
static_assert(kNumberFormats.inOrder());

}  // namespace

NumberFormat NumberFormat::fromName(std::optional<std::string_view> key) {
  return kNumberFormats.fromStored(key).value_or(plain);
}

std::optional<std::string_view> NumberFormat::key() const {
  if (value_ == plain) return std::nullopt;
  return kNumberFormats.stored(value_);
}

}  // namespace vellumo
