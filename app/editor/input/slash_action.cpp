/*
 * Keeps one fixed table that ties each slash action to its key string, menu section and, where it
 * has one, block type; slashActionInfo() reads it by using the action's numeric value as the
 * index.
 */
#include "editor/input/slash_action.h"

namespace vellumo {

const std::array<SlashActionInfo, kSlashActionCount>& slashActions() {
  using S = SlashSection;
  using A = SlashAction;
  // Built on the first call and kept until the program ends, so references to its rows stay valid.
  // Rows with std::nullopt have no block type.
  static const std::array<SlashActionInfo, kSlashActionCount> table{{
      {A::paragraph, "paragraph", S::basics, BlockType::paragraph},
      {A::heading1, "heading1", S::basics, BlockType::heading1},
      {A::heading2, "heading2", S::basics, BlockType::heading2},
      {A::heading3, "heading3", S::basics, BlockType::heading3},
      {A::quote, "quote", S::basics, BlockType::quote},
      {A::callout, "callout", S::basics, BlockType::callout},
      {A::code, "code", S::basics, BlockType::code},
      {A::divider, "divider", S::basics, BlockType::divider},
      {A::bulleted, "bulleted", S::lists, BlockType::bulleted},
      {A::numbered, "numbered", S::lists, BlockType::numbered},
      {A::todo, "todo", S::lists, BlockType::todo},
      {A::toggle, "toggle", S::lists, BlockType::toggle},
      {A::image, "image", S::media, BlockType::image},
      {A::file, "file", S::media, BlockType::file},
      {A::subpage, "subpage", S::pages, std::nullopt},
      {A::collection, "collection", S::pages, std::nullopt},
      {A::mention, "mention", S::pages, std::nullopt},
      {A::today, "today", S::other, std::nullopt},
  }};
  return table;
}

// Row order must match the enum's values, as nothing here compares the row's own action: value 3
// returns the fourth row, heading3.
const SlashActionInfo& slashActionInfo(SlashAction action) { return slashActions()[static_cast<int>(action)]; }

}  // namespace vellumo
