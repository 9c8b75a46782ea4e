// EditorFormatState: what the toolbar, menus and keys read of the selection.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <QString>

#include "model/blocks/block_type.h"
#include "model/blocks/text_mark.h"

namespace vellumo {

struct EditorFormatState {
  std::optional<std::string> blockUid;
  std::optional<std::string> blockType;
  std::set<TextMark> marks;
  std::optional<std::string> highlight;
  std::optional<std::string> link;
  bool hasRange = false;
  bool focused = false;
  bool canUndo = false;
  bool canRedo = false;
  friend bool operator==(const EditorFormatState&, const EditorFormatState&) = default;
};

// An inline query being typed ("/" or "[["), as the query detector reports it.
struct InlineQuery {
  enum class Kind { slash, mention };
  Kind kind = Kind::slash;
  QString nodeId;
  int start = 0;  // document offsets in the node
  int end = 0;
  std::string query;
  friend bool operator==(const InlineQuery&, const InlineQuery&) = default;
};

}  // namespace vellumo
