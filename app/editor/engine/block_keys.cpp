#include "editor/engine/block_keys.h"

#include <optional>
#include <vector>

#include "editor/document/attributed_text.h"
#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/node_change_tracker.h"
#include "editor/engine/editor_controller.h"

namespace vellumo {
namespace {

using Requests = std::vector<EditRequest>;

// The caret's block as the rules see it.
struct At {
  QTextBlock block;
  EditorNode node;
  int offset = 0;  // document offset of the caret in the block
  int length = 0;  // the block's document length

  const QString& id() const { return node.id; }
  bool isEmpty() const { return length == 0; }
  bool isListLike() const { return node.kind == NodeKind::listItem || node.kind == NodeKind::task; }
};

edit::ChangeSelection caretAt(const QString& id, int offset) {
  const DocPosition at{id, offset};
  return {DocSelection{at, at}};
}

bool isPlainParagraph(const EditorNode& node) {
  return node.kind == NodeKind::paragraph && (!node.blockType || *node.blockType == "paragraph");
}

bool isCode(const EditorNode& node) { return node.kind == NodeKind::paragraph && node.blockType == "code"; }

bool holdsAttachment(const EditorNode& node) {
  return node.kind == NodeKind::embed && node.props.is_object() && node.props.contains("att");
}

// The node of `content` under `id`, exactly as a load would build it.
EditorNode loaded(const QString& id, BlockContent content) { return BlockNodeFactory::nodeFor(id, content); }

EditorNode freshParagraph(int depth) { return BlockNodeFactory::emptyParagraph(NodeChangeTracker::freshId(), depth); }

// `node` at another depth.
EditorNode atDepth(const EditorNode& node, int depth) {
  BlockContent content = BlockContent::fromNode(node);
  content.depth = depth;
  return loaded(node.id, content);
}

// `node` as a paragraph at `depth`, keeping its id and text.
EditorNode asParagraph(const EditorNode& node, int depth) {
  return loaded(node.id, BlockContent{"paragraph", depth, node.text, nlohmann::ordered_json::object()});
}

// An empty block that goes on from `node`: the next item of its list (an
// unchecked to-do), else a paragraph.
EditorNode continuation(const EditorNode& node) {
  if (node.kind != NodeKind::listItem && node.kind != NodeKind::task) return freshParagraph(node.indent);
  BlockContent content = BlockContent::fromNode(node);
  content.text = {};
  content.props = BlockType::parse(content.type).defaultProps();
  return loaded(NodeChangeTracker::freshId(), content);
}

// The block of the text after a split: `node`'s type and props, a to-do
// unchecked and a toggle expanded, under a fresh id.
EditorNode tailOf(const EditorNode& node, BlockText text) {
  BlockContent content = BlockContent::fromNode(node);
  content.text = std::move(text);
  if (node.kind == NodeKind::task) content.props = nlohmann::ordered_json{{"checked", false}};
  if (content.type == "toggle") content.props["collapsed"] = false;
  return loaded(NodeChangeTracker::freshId(), content);
}

// The last block a collapsed toggle hides (the toggle itself when none).
QTextBlock endOfHidden(const QTextBlock& toggle) {
  const int depth = DocumentNodes::depthOf(toggle);
  QTextBlock last = toggle;
  for (QTextBlock next = toggle.next(); next.isValid() && DocumentNodes::depthOf(next) > depth; next = next.next()) {
    last = next;
  }
  return last;
}

std::optional<At> caretBlock(EditorController& controller) {
  const Composer& composer = controller.document().composer();
  if (!composer.hasSelection()) return std::nullopt;
  const QTextCursor cursor = composer.cursor();
  const QTextBlock block = cursor.block();
  if (!block.isValid()) return std::nullopt;
  return At{block, DocumentNodes::read(block), cursor.position() - block.position(),
            AttributedText::documentLength(block)};
}

// Backspace after a text block's first character, or Delete before its
// end, with nothing selected: the text field's own erasing, as the caret
// alone tells (the key is asked about with every character erased, and
// reading the block's content is what costs).
bool erasesWithinText(EditorController& controller, BlockKey key) {
  const Composer& composer = controller.document().composer();
  if (!composer.hasSelection()) return false;
  const QTextCursor cursor = composer.cursor();
  const QTextBlock block = cursor.block();
  if (cursor.hasSelection() || !block.isValid() || !DocumentNodes::isTextBlock(block)) return false;
  const int offset = cursor.position() - block.position();
  return key == BlockKey::backspace ? offset > 0 : offset < AttributedText::documentLength(block);
}

Requests enterOnEmbed(const At& at) {
  EditorNode paragraph = freshParagraph(at.node.depth());
  if (at.offset == 0) {
    return {edit::InsertNodeAt{at.block.blockNumber(), paragraph}, caretAt(at.id(), 0)};
  }
  const QString id = paragraph.id;
  return {edit::InsertNodeAfter{at.id(), std::move(paragraph)}, caretAt(id, 0)};
}

Requests enterInCode(const At& at) {
  const QString text = at.block.text();
  if (at.offset == at.length && text.endsWith(QChar(QChar::LineSeparator))) {
    EditorNode paragraph = freshParagraph(at.node.indent);
    const QString id = paragraph.id;
    return {edit::DeleteContent{{at.id(), at.length - 1}, {at.id(), at.length}},
            edit::InsertNodeAfter{at.id(), std::move(paragraph)}, caretAt(id, 0)};
  }
  return {edit::InsertText{{at.id(), at.offset}, "\n"}, caretAt(at.id(), at.offset + 1)};
}

Requests enter(const At& at) {
  if (!at.node.isTextNode()) return enterOnEmbed(at);
  if (isCode(at.node)) return enterInCode(at);
  if (at.isListLike() && at.isEmpty()) {
    // An empty item ends its list: first one level out, then a paragraph.
    EditorNode changed = at.node.indent > 0 ? atDepth(at.node, at.node.indent - 1) : asParagraph(at.node, 0);
    return {edit::ReplaceNode{at.id(), std::move(changed)}, caretAt(at.id(), 0)};
  }
  const bool collapsed = DocumentNodes::isCollapsedToggle(at.block);
  // Below a collapsed toggle means after what it hides.
  const QString below = collapsed ? DocumentNodes::idOf(endOfHidden(at.block)) : at.id();
  if (at.offset == at.length) {
    EditorNode next = continuation(at.node);
    const QString id = next.id;
    return {edit::InsertNodeAfter{below, std::move(next)}, caretAt(id, 0)};
  }
  if (at.offset == 0) {
    return {edit::InsertNodeAt{at.block.blockNumber(), continuation(at.node)}, caretAt(at.id(), 0)};
  }
  if (collapsed) {
    EditorNode tail = tailOf(at.node, AttributedText::read(at.block, at.offset));
    const QString id = tail.id;
    return {edit::DeleteContent{{at.id(), at.offset}, {at.id(), at.length}},
            edit::InsertNodeAfter{below, std::move(tail)}, caretAt(id, 0)};
  }
  EditorNode tail = tailOf(at.node, {});
  const QString id = tail.id;
  return {edit::SplitNode{{at.id(), at.offset}, std::move(tail)}, caretAt(id, 0)};
}

// Backspace or Delete with the caret on an embed.
bool removeEmbed(EditorController& controller, const At& at) {
  if (!holdsAttachment(at.node)) controller.handleIntent(DeleteBlockIntent{stripDashes(at.id())});
  return true;
}

// A text block `at` meets the embed `embed` (above it for Backspace, below
// for Delete): an empty text block goes, else the embed does.
std::optional<Requests> meetEmbed(const At& at, const QTextBlock& embed, bool embedAbove) {
  const EditorNode other = DocumentNodes::read(embed);
  if (at.isEmpty()) {
    const int offset = embedAbove ? AttributedText::documentLength(embed) : 0;
    return Requests{edit::DeleteNode{at.id()}, caretAt(other.id, offset)};
  }
  if (holdsAttachment(other)) return Requests{};
  return Requests{edit::DeleteNode{other.id}, caretAt(at.id(), at.offset)};
}

// Requests for Backspace at the start of a text block.
std::optional<Requests> backspaceAtStart(EditorController& controller, const At& at) {
  if (!isPlainParagraph(at.node) || at.node.indent > 0) {
    const int depth = isPlainParagraph(at.node) ? at.node.indent - 1 : at.node.indent;
    return Requests{edit::ReplaceNode{at.id(), asParagraph(at.node, depth)}, caretAt(at.id(), 0)};
  }
  QTextBlock above = at.block.previous();
  while (above.isValid() && controller.hiddenBlocks().contains(DocumentNodes::idOf(above))) above = above.previous();
  if (!above.isValid()) return Requests{};
  if (!DocumentNodes::isTextBlock(above)) return meetEmbed(at, above, true);
  const QString target = DocumentNodes::idOf(above);
  const int join = AttributedText::documentLength(above);
  if (above == at.block.previous()) {
    return Requests{edit::DeleteContent{{target, join}, {at.id(), 0}}, caretAt(target, join)};
  }
  // The block above is hidden: the text joins the visible toggle that hides it.
  return Requests{caretAt(target, join), edit::InsertAtCaret{at.node.text}, edit::DeleteNode{at.id()},
                  caretAt(target, join)};
}

std::optional<Requests> deleteAtEnd(const At& at) {
  const QTextBlock below = at.block.next();
  if (!below.isValid()) return Requests{};
  if (!DocumentNodes::isTextBlock(below)) return meetEmbed(at, below, false);
  return Requests{edit::DeleteContent{{at.id(), at.length}, {DocumentNodes::idOf(below), 0}},
                  caretAt(at.id(), at.length)};
}

}  // namespace

bool BlockKeys::handle(EditorController& controller, BlockKey key) {
  if (key != BlockKey::enter && erasesWithinText(controller, key)) return false;
  EditorDocument& document = controller.document();
  const auto start = caretBlock(controller);
  if (!start || start->node.kind == NodeKind::horizontalRule) return false;
  const bool expanded = document.composer().cursor().hasSelection();
  if (key == BlockKey::enter) {
    document.executeSteps([&] {
      if (expanded) {
        const QTextCursor selection = document.composer().cursor();
        const DocPosition from = document.positionOf(selection.selectionStart());
        document.execute({edit::DeleteContent{from, document.positionOf(selection.selectionEnd())},
                          edit::ChangeSelection{DocSelection{from, from}}});
      }
      if (const auto at = caretBlock(controller)) document.execute(enter(*at));
    });
    return true;
  }
  if (expanded) return false;
  if (!start->node.isTextNode()) return removeEmbed(controller, *start);
  std::optional<Requests> requests;
  if (key == BlockKey::backspace && start->offset == 0) requests = backspaceAtStart(controller, *start);
  if (key == BlockKey::forwardDelete && start->offset == start->length) requests = deleteAtEnd(*start);
  if (!requests) return false;
  if (!requests->empty()) document.execute(*requests);
  return true;
}

}  // namespace vellumo
