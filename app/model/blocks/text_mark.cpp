/*
 * Ties each inline mark to its stored name through one constant table, which serves the lookup by
 * name, the name and the text form alike.
 */
#include "model/blocks/text_mark.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

// kAll sets the table's size, so a mark added there needs a row too.
constexpr StoredEnum<TextMark::Value, TextMark::kAll.size()> kTextMarks{{{
    {TextMark::bold, "bold"},
    {TextMark::italic, "italic"},
    {TextMark::underline, "underline"},
    {TextMark::strike, "strike"},
    {TextMark::code, "code"},
}}};
static_assert(kTextMarks.inOrder());

}  // namespace

std::optional<TextMark> TextMark::fromName(std::string_view name) {
  return kTextMarks.fromStored(name);
}

std::string_view TextMark::name() const { return kTextMarks.name(value_); }

std::string TextMark::toString() const { return "TextMark." + std::string(name()); }

}  // namespace vellumo
