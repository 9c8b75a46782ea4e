/*
 * Turns stored block content into editor nodes and back. On the way in, nodeFor tries the
 * attribution table first and makes those types paragraph nodes; the rest become list items, tasks
 * or embeds. On the way out, BlockContent::fromNode starts from the node's kind and reads the same
 * table backwards. A type without a case of its own travels inside an embed's props and is
 * unwrapped on the way out, so the two functions must change together.
 */
#include "editor/document/block_node_factory.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// Searched by type and by name. Each type and each name stands here once, so the first match is
// the only one. A type left out is not a paragraph node and falls through to the switch in
// nodeFor.
constexpr std::array<std::pair<BlockType::Value, std::string_view>, 8> kAttributions = {{
    {BlockType::paragraph, "paragraph"},
    {BlockType::heading1, "header1"},
    {BlockType::heading2, "header2"},
    {BlockType::heading3, "header3"},
    {BlockType::toggle, "toggle"},
    {BlockType::quote, "blockquote"},
    {BlockType::callout, "callout"},
    {BlockType::code, "code"},
}};

// The kept keys stay in the order of `props`, not of `keys`: {"wrap": true, "icon": "x",
// "language": "c"} filtered for code gives "wrap", then "language". Props that are not an object
// give an empty one.
ordered_json keep(const ordered_json& props, std::initializer_list<std::string_view> keys) {
  ordered_json kept = ordered_json::object();
  if (!props.is_object()) return kept;
  for (const auto& [key, value] : props.items()) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) kept[key] = value;
  }
  return kept;
}

ordered_json objectOrEmpty(const ordered_json& value) {
  return value.is_object() ? value : ordered_json::object();
}

}  // namespace

std::string stripDashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '-') out.push_back(c);
  }
  return out;
}

std::string stripDashes(const QString& nodeId) { return stripDashes(nodeId.toStdString()); }

std::optional<std::string_view> BlockNodeFactory::attributionOf(BlockType type) {
  for (const auto& [value, name] : kAttributions) {
    if (value == type.value()) return name;
  }
  return std::nullopt;
}

// The extra header names work in one direction only: "header5" is read as heading3, which
// attributionOf then names "header3".
std::optional<BlockType> BlockNodeFactory::typeOfAttribution(std::string_view attribution) {
  for (const auto& [value, name] : kAttributions) {
    if (name == attribution) return BlockType(value);
  }
  if (attribution == "header4" || attribution == "header5" || attribution == "header6") return BlockType::heading3;
  return std::nullopt;
}

// Applied by fromNode, not by nodeFor: a paragraph node may carry other keys while it is edited,
// and they are dropped when its content is taken.
ordered_json BlockNodeFactory::allowedProps(BlockType type, const ordered_json& props) {
  switch (type.value()) {
    case BlockType::callout:
      return keep(props, {"icon", "color"});
    case BlockType::toggle:
      return keep(props, {"collapsed"});
    case BlockType::code:
      return keep(props, {"language", "wrap"});
    default:
      return ordered_json::object();
  }
}

EditorNode BlockNodeFactory::nodeFor(const QString& nodeId, BlockContent content) {
  EditorNode node;
  node.id = nodeId;
  node.indent = content.depth;
  const BlockType type = BlockType::parse(content.type);
  if (auto attribution = attributionOf(type)) {
    node.kind = NodeKind::paragraph;
    node.text = std::move(content.text);
    node.blockType = std::string(*attribution);
    node.props = content.props.is_object() ? std::move(content.props) : ordered_json::object();
    return node;
  }
  switch (type.value()) {
    case BlockType::bulleted:
    case BlockType::numbered:
      node.kind = NodeKind::listItem;
      node.ordered = type == BlockType::numbered;
      node.text = std::move(content.text);
      return node;
    case BlockType::todo: {
      node.kind = NodeKind::task;
      // Only a boolean true completes the task. A missing "checked", one of another type such as
      // the string "true", or props that are not an object leave it open.
      const auto checked = content.props.is_object() ? content.props.find("checked") : content.props.end();
      node.complete = checked != content.props.end() && checked->is_boolean() && checked->get<bool>();
      node.text = std::move(content.text);
      return node;
    }
    case BlockType::divider:
    case BlockType::image:
    case BlockType::file:
    case BlockType::pageLink:
      node.kind = NodeKind::embed;
      node.embedType = content.type;
      node.props = objectOrEmpty(content.props);
      return node;
    default:
      break;
  }
  // The stored name moves into the props, because embedType is taken by the "unsupported" mark. A
  // type "x" with props {"a": 1} is held as {"type": "x", "props": {"a": 1}}, its runs beside it
  // as JSON.
  node.kind = NodeKind::embed;
  node.embedType = "unsupported";
  node.props = ordered_json{{"type", content.type}, {"props", content.props}};
  node.storedRuns = content.text.toJsonList();
  return node;
}

EditorNode BlockNodeFactory::emptyParagraph(const QString& nodeId, int depth) {
  return nodeFor(nodeId, BlockContent{"paragraph", depth, {}, ordered_json::object()});
}

BlockContent BlockContent::fromNode(const EditorNode& node) {
  BlockContent content;
  content.depth = node.depth();
  switch (node.kind) {
    case NodeKind::task:
      content.type = "todo";
      content.text = node.text;
      content.props = ordered_json{{"checked", node.complete}};
      return content;
    case NodeKind::paragraph: {
      // A node without an attribution, or with one the table does not know, is written as a plain
      // paragraph and so keeps no props.
      const auto type = node.blockType ? BlockNodeFactory::typeOfAttribution(*node.blockType) : std::nullopt;
      const BlockType resolved = type.value_or(BlockType::paragraph);
      content.type = std::string(resolved.name());
      content.text = node.text;
      content.props = BlockNodeFactory::allowedProps(resolved, node.props);
      return content;
    }
    case NodeKind::listItem:
      content.type = node.ordered ? "numbered" : "bulleted";
      content.text = node.text;
      return content;
    case NodeKind::embed:
      // Undoes the wrapping done in nodeFor. The checks cover an embed whose props lack the
      // wrapped type or props.
      if (node.embedType == "unsupported") {
        const auto type = node.props.find("type");
        const auto props = node.props.find("props");
        content.type = type != node.props.end() && type->is_string() ? type->get<std::string>() : "unsupported";
        content.props = props != node.props.end() ? *props : ordered_json::object();
        content.text = BlockText::fromJson(node.storedRuns);
        return content;
      }
      content.type = node.embedType;
      content.props = node.props;
      return content;
    case NodeKind::horizontalRule:
      content.type = "divider";
      content.depth = 0;
      return content;
  }
  // Reached only by a kind that no case above names; its text is kept as a paragraph at depth 0.
  content.type = "paragraph";
  content.depth = 0;
  content.text = node.text;
  return content;
}

}  // namespace vellumo
