// SlashAction: what the "/" menu offers, in menu order, with the section
// each one sits in and the block type it makes (none for the actions that
// run a command or insert text).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/blocks/block_type.h"

namespace vellumo {

enum class SlashSection { basics, lists, media, pages, other };

enum class SlashAction {
  paragraph,
  heading1,
  heading2,
  heading3,
  quote,
  callout,
  code,
  divider,
  bulleted,
  numbered,
  todo,
  toggle,
  image,
  file,
  subpage,
  collection,
  mention,
  today,
};

inline constexpr int kSlashActionCount = 18;

struct SlashActionInfo {
  SlashAction action;
  std::string_view name;  // also the row key after "slash-"
  SlashSection section;
  std::optional<BlockType> blockType;
};

// Every action in menu order.
const std::array<SlashActionInfo, kSlashActionCount>& slashActions();
const SlashActionInfo& slashActionInfo(SlashAction action);

}  // namespace vellumo
