#include "model/collections/view_type.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

constexpr StoredEnum<ViewType::Value, 2> kViewTypes{{{
    {ViewType::table, "table"},
    {ViewType::list, "list"},
}}};
static_assert(kViewTypes.inOrder());

// Stored by earlier versions for a grouped view; shown as a list since.
constexpr std::string_view kLegacyBoardKey = "board";

}  // namespace

ViewType ViewType::read(std::string_view stored) {
  if (stored == kLegacyBoardKey) return list;
  return kViewTypes.fromStored(stored).value_or(table);
}

std::string_view ViewType::key() const { return kViewTypes.stored(value_); }

std::string ViewType::toString() const { return "ViewType." + std::string(key()); }

}  // namespace vellumo
