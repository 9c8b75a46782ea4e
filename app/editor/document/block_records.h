// The block records the editor exchanges: what to create (BlockSpec), what a
// block holds wherever it is (BlockContent) and a block as the editor hands
// it to the save path (BlockDraft, the stored Block's fields).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "model/blocks/block.h"
#include "model/blocks/block_text.h"
#include "model/blocks/block_type.h"

namespace vellumo {

struct EditorNode;

using BlockDraft = Block;

struct BlockSpec {
  std::string type;  // a BlockType name
  int indent = 0;    // added to the depth at the place of insertion
  BlockText text;
  nlohmann::ordered_json props = nlohmann::ordered_json::object();

  static BlockSpec forType(BlockType type, int indent = 0, BlockText text = {},
                           nlohmann::ordered_json props = nlohmann::ordered_json::object()) {
    return BlockSpec{std::string(type.name()), indent, std::move(text), std::move(props)};
  }
  BlockSpec copyWith(std::optional<BlockText> newText, std::optional<int> newIndent = {}) const {
    BlockSpec copy = *this;
    if (newText) copy.text = std::move(*newText);
    if (newIndent) copy.indent = *newIndent;
    return copy;
  }
  friend bool operator==(const BlockSpec&, const BlockSpec&) = default;
};

struct BlockContent {
  std::string type;  // a BlockType name, or the unknown name an unsupported block was read with
  int depth = 0;
  BlockText text;
  nlohmann::ordered_json props = nlohmann::ordered_json::object();

  static BlockContent fromSpec(const BlockSpec& spec) { return {spec.type, spec.indent, spec.text, spec.props}; }
  static BlockContent fromDraft(const BlockDraft& draft) { return {draft.type, draft.depth, draft.text, draft.props}; }
  // The content of an editor node; see BlockNodeFactory for the way there.
  static BlockContent fromNode(const EditorNode& node);

  friend bool operator==(const BlockContent&, const BlockContent&) = default;
};

}  // namespace vellumo
