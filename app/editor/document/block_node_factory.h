// BlockNodeFactory: stored block content to editor nodes.
//
// Text types become paragraph nodes carrying their "blockType" attribution
// (headings, toggles, quotes, callouts, code), list items (bulleted,
// numbered) or tasks (todo); blocks without editable text become embeds. A
// type this version does not know becomes an "unsupported" embed that keeps
// the type name, props and runs, so it is written back unchanged.
#pragma once

#include <optional>
#include <string_view>

#include <QString>
#include <nlohmann/json.hpp>

#include "model/blocks/block_type.h"
#include "editor/document/block_records.h"
#include "editor/document/editor_node.h"

namespace vellumo {

struct BlockNodeFactory {
  // True for the eleven types with editable text.
  static bool isTextType(BlockType type) { return type.isTextType(); }
  // The "blockType" attribution of a paragraph-node type ("header1" for
  // heading1, ...); none for list items, tasks and embeds.
  static std::optional<std::string_view> attributionOf(BlockType type);
  // The type whose attribution is `attribution`; header4 to header6 read as
  // heading3; none for anything else.
  static std::optional<BlockType> typeOfAttribution(std::string_view attribution);
  // The props a paragraph-node type keeps: callout "icon" and "color",
  // toggle "collapsed", code "language" and "wrap"; none for other types.
  static nlohmann::ordered_json allowedProps(BlockType type, const nlohmann::ordered_json& props);

  static EditorNode nodeFor(const QString& nodeId, BlockContent content);
  // An empty plain paragraph at `depth`.
  static EditorNode emptyParagraph(const QString& nodeId, int depth);
};

}  // namespace vellumo
