#include "collections/view_type.h"

#include <array>

namespace vellumo {
namespace {

constexpr std::array<std::string_view, 2> kKeys = {"table", "list"};

// Stored by earlier versions for a grouped view; shown as a list since.
constexpr std::string_view kLegacyBoardKey = "board";

}  // namespace

ViewType ViewType::read(std::string_view stored) {
  if (stored == kLegacyBoardKey) return list;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == stored) return static_cast<Value>(i);
  }
  return table;
}

std::string_view ViewType::key() const { return kKeys[value_]; }

std::string ViewType::toString() const { return "ViewType." + std::string(key()); }

}  // namespace vellumo
