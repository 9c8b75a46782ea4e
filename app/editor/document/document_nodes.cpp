/*
 * Keeps an editor node in a QTextBlock and reads it back. The metadata lies in properties of the
 * block format, with props and stored runs as JSON strings; the text or an embed's object
 * character is the block's content, and the id comes from the block's marker. formatOf adds a
 * node's own data to the shared format from lookOf, and read reverses this with the help of
 * kindOf. Properties at their default may be absent, so readers must treat absence as a value.
 */
#include "editor/document/document_nodes.h"

#include <map>
#include <string>
#include <tuple>

#include "editor/document/attributed_text.h"
#include "editor/document/block_geometry.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// Accepts any JSON value, not just objects: read also uses it for the stored runs, with an array
// as fallback. The fallback stands in for an empty string, which is what an absent property gives,
// and for text that does not parse.
ordered_json parseObject(const QString& text, ordered_json fallback) {
  if (text.isEmpty()) return fallback;
  auto value = StoredJson::read(text.toStdString());
  return value.is_discarded() ? fallback : value;
}

}  // namespace

QTextBlockFormat DocumentNodes::formatOf(const EditorNode& node) {
  // This is a copy of the cached look. Qt's formats share their data until written to, so the
  // properties added below do not reach the cache.
  QTextBlockFormat format = lookOf(node);
  switch (node.kind) {
    case NodeKind::paragraph:
      if (node.props.is_object() && !node.props.empty()) {
        format.setProperty(NodeFormat::kProps, QString::fromStdString(node.props.dump()));
      }
      break;
    case NodeKind::embed:
      // Written even when the props are empty, unlike a paragraph's. SetBlockProp in
      // EditorDocument keeps the same distinction when the last key is removed.
      format.setProperty(NodeFormat::kProps, QString::fromStdString(node.props.dump()));
      if (!node.storedRuns.empty()) {
        format.setProperty(NodeFormat::kStoredRuns, QString::fromStdString(node.storedRuns.dump()));
      }
      break;
    default:
      break;
  }
  return format;
}

QTextBlockFormat DocumentNodes::lookOf(const EditorNode& node) {
  // A page has few looks and many blocks: each look is made once per thread.
  using Key = std::tuple<int, int, std::string, bool, bool, std::string>;
  // The key must hold every node field that the code below reads. A property built from a field
  // missing in the key would give a block the look of whichever node came first.
  thread_local std::map<Key, QTextBlockFormat> looks;
  // A lone NUL character stands for "no blockType", which keeps it apart from a blockType that is
  // an empty string.
  Key key{int(node.kind), node.indent, node.blockType.value_or(std::string(1, '\0')), node.ordered, node.complete,
          node.embedType};
  if (auto it = looks.find(key); it != looks.end()) return it->second;
  // A plain paragraph at depth 0 holds only what it must: a paragraph is
  // the kind of a block without one, 0 the depth of a block without one.
  QTextBlockFormat format;
  if (node.kind != NodeKind::paragraph) format.setProperty(NodeFormat::kKind, int(node.kind));
  if (node.indent != 0) format.setProperty(NodeFormat::kIndent, node.indent);
  switch (node.kind) {
    case NodeKind::paragraph:
      if (node.blockType) format.setProperty(NodeFormat::kBlockType, QString::fromStdString(*node.blockType));
      break;
    case NodeKind::listItem:
      format.setProperty(NodeFormat::kOrdered, node.ordered);
      break;
    case NodeKind::task:
      format.setProperty(NodeFormat::kComplete, node.complete);
      break;
    case NodeKind::embed:
      format.setProperty(NodeFormat::kEmbedType, QString::fromStdString(node.embedType));
      break;
    case NodeKind::horizontalRule:
      break;
  }
  // Has to come after the properties above, since the margins are worked out from kind, block type
  // and indent. A task at indent 2 gets a left margin of 20 + 2 * 24 + (20 + 12) = 100.
  BlockGeometry::apply(format);
  looks.emplace(std::move(key), format);
  return format;
}

// An embed takes exactly one character, whose object type ties it to its handler. A horizontal
// rule gets no content at all.
void DocumentNodes::insertContent(QTextCursor& cursor, const EditorNode& node, RunFormats* formats) {
  if (node.kind == NodeKind::embed) {
    static const QTextCharFormat object = [] {
      QTextCharFormat format;
      format.setObjectType(NodeFormat::kEmbedObject);
      return format;
    }();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
  } else if (node.isTextNode()) {
    AttributedText::insert(cursor, node.text, formats);
  }
}

// The node's own kind wins over Qt's rule property, which only decides for blocks that carry no
// kind.
NodeKind DocumentNodes::kindOf(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  if (format.hasProperty(NodeFormat::kKind)) return NodeKind(format.intProperty(NodeFormat::kKind));
  if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) return NodeKind::horizontalRule;
  return NodeKind::paragraph;
}

bool DocumentNodes::hasNodeData(const QTextBlockFormat& format) {
  // Every node's format has its geometry, a plain paragraph's no kind.
  return format.hasProperty(NodeFormat::kKind) || format.hasProperty(QTextFormat::LineHeightType) ||
         format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

// A rule counts as depth 0 even if its format has an indent, as it does in read.
int DocumentNodes::depthOf(const QTextBlock& block) {
  return kindOf(block) == NodeKind::horizontalRule ? 0 : block.blockFormat().intProperty(NodeFormat::kIndent);
}

bool DocumentNodes::isTextBlock(const QTextBlock& block) {
  const NodeKind kind = kindOf(block);
  return kind == NodeKind::paragraph || kind == NodeKind::listItem || kind == NodeKind::task;
}

// A block's length includes its separator, so an empty block has length 1. A block without a
// "blockType" does not count, though its kind is paragraph too.
bool DocumentNodes::isEmptyPlainParagraph(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  return kindOf(block) == NodeKind::paragraph && format.stringProperty(NodeFormat::kBlockType) == "paragraph" &&
         block.length() <= 1;
}

// The kind and type are tested first, so the JSON is parsed for toggles only. Anything but a
// boolean true under "collapsed" means open.
bool DocumentNodes::isCollapsedToggle(const QTextBlock& block) {
  if (kindOf(block) != NodeKind::paragraph) return false;
  const QTextBlockFormat format = block.blockFormat();
  if (format.stringProperty(NodeFormat::kBlockType) != "toggle") return false;
  const auto props = parseObject(format.stringProperty(NodeFormat::kProps), ordered_json::object());
  const auto collapsed = props.find("collapsed");
  return collapsed != props.end() && collapsed->is_boolean() && collapsed->get<bool>();
}

EditorNode DocumentNodes::read(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  EditorNode node;
  node.id = idOf(block);
  node.kind = kindOf(block);
  node.indent = format.intProperty(NodeFormat::kIndent);
  switch (node.kind) {
    case NodeKind::paragraph:
      // Asks for the property itself, because stringProperty returns an empty string for a missing
      // one and the node must keep "none" and "empty" apart.
      if (format.hasProperty(NodeFormat::kBlockType)) {
        node.blockType = format.stringProperty(NodeFormat::kBlockType).toStdString();
      }
      node.props = parseObject(format.stringProperty(NodeFormat::kProps), ordered_json::object());
      node.text = AttributedText::read(block);
      break;
    case NodeKind::listItem:
      node.ordered = format.boolProperty(NodeFormat::kOrdered);
      node.text = AttributedText::read(block);
      break;
    case NodeKind::task:
      node.complete = format.boolProperty(NodeFormat::kComplete);
      node.text = AttributedText::read(block);
      break;
    case NodeKind::embed:
      node.embedType = format.stringProperty(NodeFormat::kEmbedType).toStdString();
      node.props = parseObject(format.stringProperty(NodeFormat::kProps), ordered_json::object());
      node.storedRuns = parseObject(format.stringProperty(NodeFormat::kStoredRuns), ordered_json::array());
      break;
    case NodeKind::horizontalRule:
      node.indent = 0;
      break;
  }
  return node;
}

}  // namespace vellumo
