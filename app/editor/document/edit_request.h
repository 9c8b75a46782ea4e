// EditRequest: one change of the page document, run by EditorDocument.
//
// A list of requests runs as one undoable step. Positions name a node and a
// document offset in it (placeholders count one).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <QString>
#include <QTextCharFormat>
#include <nlohmann/json.hpp>

#include "model/blocks/block_text.h"
#include "editor/document/editor_node.h"

namespace vellumo {

struct DocPosition {
  QString nodeId;
  int offset = 0;
  friend bool operator==(const DocPosition&, const DocPosition&) = default;
};

struct DocSelection {
  DocPosition base;
  DocPosition extent;
  bool isCollapsed() const { return base == extent; }
  friend bool operator==(const DocSelection&, const DocSelection&) = default;
};

namespace edit {

struct ReplaceNode { QString nodeId; EditorNode node; };
struct InsertNodeAfter { QString afterId; EditorNode node; };
struct InsertNodeAt { int index = 0; EditorNode node; };
// Splits a text node at a position: the text after it moves into a new node
// right below, which takes `tail`'s id and metadata (its text is not used).
struct SplitNode { DocPosition at; EditorNode tail; };
struct DeleteNode { QString nodeId; };
// Moves the node so that it ends at `index`; its id stays.
struct MoveNode { QString nodeId; int index = 0; };
// Sets one key of a paragraph's "vellumo.props" (or an embed's props);
// removes it when the value is none.
struct SetBlockProp { QString nodeId; std::string key; std::optional<nlohmann::ordered_json> value; };
// Clamped to 0 .. (the previous node's depth + 1, at most kMaxDepth); 0 for
// the first node. No change when the result equals the current depth.
struct SetBlockDepth { QString nodeId; int depth = 0; };
struct SetTaskComplete { QString nodeId; bool complete = false; };
// Sets the composer's selection, or clears it.
struct ChangeSelection { std::optional<DocSelection> selection; };
struct DeleteContent { DocPosition from; DocPosition to; };
// Plain text without attributions; "\n" becomes a newline inside the block.
struct InsertText { DocPosition at; std::string text; };
// Styled text (runs, mentions included) at the caret; the caret ends after it.
struct InsertAtCaret { BlockText text; };
// Rewrites the character formats of the text between two positions.
struct EditFormats { DocPosition from; DocPosition to; std::function<void(QTextCharFormat&)> edit; };

}  // namespace edit

using EditRequest = std::variant<edit::ReplaceNode, edit::InsertNodeAfter, edit::InsertNodeAt, edit::SplitNode, edit::DeleteNode,
                                 edit::MoveNode, edit::SetBlockProp, edit::SetBlockDepth, edit::SetTaskComplete,
                                 edit::ChangeSelection, edit::DeleteContent, edit::InsertText, edit::InsertAtCaret,
                                 edit::EditFormats>;

}  // namespace vellumo
