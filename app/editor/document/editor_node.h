// EditorNode: one node of the page document as a value.
//
// The document holds nodes as QTextBlocks (see NodeFormat); this is the
// detached form that edit requests carry and that DocumentNodes reads back.
// Which fields matter depends on the kind:
//   paragraph  - text, indent, blockType attribution, props ("vellumo.props")
//   listItem   - text, indent, ordered
//   task       - text, indent, complete
//   embed      - embedType, indent (its depth), props, storedRuns
//   horizontalRule - nothing
#pragma once

#include <optional>
#include <string>

#include <QString>
#include <nlohmann/json.hpp>

#include "model/blocks/block_text.h"
#include "editor/document/node_format.h"

namespace vellumo {

struct EditorNode {
  QString id;
  NodeKind kind = NodeKind::paragraph;
  BlockText text;
  int indent = 0;
  // The "blockType" metadata of a paragraph node; none when it has none.
  std::optional<std::string> blockType;
  // A paragraph's "vellumo.props" (absent when empty) or an embed's props.
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  bool ordered = false;
  bool complete = false;
  std::string embedType;
  nlohmann::ordered_json storedRuns = nlohmann::ordered_json::array();

  // Paragraph, list item and task nodes hold editable text.
  bool isTextNode() const {
    return kind == NodeKind::paragraph || kind == NodeKind::listItem || kind == NodeKind::task;
  }
  // The indent of text nodes, the depth of embeds, 0 for anything else.
  int depth() const { return isTextNode() || kind == NodeKind::embed ? indent : 0; }

  friend bool operator==(const EditorNode&, const EditorNode&) = default;
};

// The block uid of a node id: the id with every "-" removed.
std::string stripDashes(const QString& nodeId);
std::string stripDashes(std::string_view text);

}  // namespace vellumo
