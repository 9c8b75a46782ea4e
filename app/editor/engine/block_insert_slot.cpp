#include "editor/engine/block_insert_slot.h"

#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"
#include "store/sort_key/sort_key.h"

namespace vellumo {
namespace {

// A key between two stored neighbours. A neighbour whose stored key is not
// valid, or an upper key not above the lower one (rows from another version
// or a damaged backup), bounds nothing: the sort-key repair that follows the
// insertion puts the keys back in order.
std::string keyBetween(std::optional<std::string> lower, std::optional<std::string> upper) {
  if (lower && !SortKey::isValid(*lower)) lower.reset();
  if (upper && (!SortKey::isValid(*upper) || (lower && *upper <= *lower))) upper.reset();
  return SortKey::between(lower, upper);
}

}  // namespace

NewBlockPlacement NewBlockPlacement::forNode(EditorController& controller) {
  EditorDocument& document = controller.document();
  QTextBlock reference;
  if (document.composer().hasSelection()) reference = document.document().findBlock(document.composer().cursor().anchor());
  if (!reference.isValid()) reference = document.document().lastBlock();
  if (!reference.isValid()) return {std::nullopt, SortKey::between(std::nullopt, std::nullopt), 0};
  const DocumentBlockSync& sync = controller.sync();
  std::optional<std::string> lower;
  for (QTextBlock block = reference; block.isValid() && !lower; block = block.previous()) {
    lower = sync.sortKeyOf(DocumentNodes::idOf(block));
  }
  std::optional<std::string> upper;
  for (QTextBlock block = reference.next(); block.isValid() && !upper; block = block.next()) {
    upper = sync.sortKeyOf(DocumentNodes::idOf(block));
  }
  const int depth = DocumentNodes::isTextBlock(reference) ? DocumentNodes::depthOf(reference) : 0;
  return {stripDashes(DocumentNodes::idOf(reference)), keyBetween(lower, upper), depth};
}

BlockInsertSlot BlockInsertSlot::after(EditorController& controller, const std::optional<std::string>& anchorUid) {
  if (anchorUid) {
    const auto drafts = controller.sync().draftsFor();
    for (std::size_t i = 0; i < drafts.size(); ++i) {
      if (drafts[i].uid != *anchorUid) continue;
      std::optional<std::string> next;
      if (i + 1 < drafts.size()) next = drafts[i + 1].sortKey;
      return {keyBetween(drafts[i].sortKey, next), drafts[i].depth};
    }
  }
  const NewBlockPlacement placement = NewBlockPlacement::forNode(controller);
  return {placement.sortKey, placement.depth};
}

}  // namespace vellumo
