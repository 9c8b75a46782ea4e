/*
 * Keeps the headings that have text in two maps: one holds the entries by sort key, which gives
 * their order, the other leads from a block's uid to that key. Drafts and batches both pass
 * through one test for what counts as an entry, and the returned flag tells the caller whether the
 * list has to be read again.
 */
#include "editor/view/toc_outline.h"

#include "editor/document/document_nodes.h"
#include "model/blocks/inline_content.h"

namespace vellumo {
namespace {

// Gives none for a block of another type and for a heading of blanks alike, so apply treats a
// heading emptied of its text like one that was deleted.
std::optional<TocEntry> entryOf(const BlockDraft& draft) {
  const auto level = TocOutline::levelOf(draft.type);
  if (!level) return std::nullopt;
  const QString text = QString::fromStdString(InlineContent::toPlainText(draft.text)).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return TocEntry{draft.uid, *level, text};
}

}  // namespace

std::optional<int> TocOutline::levelOf(const std::string& blockType) {
  if (blockType == "heading1") return 1;
  if (blockType == "heading2") return 2;
  if (blockType == "heading3") return 3;
  return std::nullopt;
}

void TocOutline::reset(const std::vector<BlockDraft>& drafts) {
  bySortKey_.clear();
  keyOfUid_.clear();
  add(drafts);
}

bool TocOutline::add(const std::vector<BlockDraft>& drafts) {
  bool changed = false;
  for (const auto& draft : drafts) {
    if (auto entry = entryOf(draft)) {
      // Clears the entry under the uid's former key, since a block read again with a new key would
      // otherwise be listed twice.
      remove(draft.uid);
      keyOfUid_[draft.uid] = draft.sortKey;
      bySortKey_[draft.sortKey] = std::move(*entry);
      changed = true;
    }
  }
  return changed;
}

void TocOutline::remove(const std::string& uid) {
  const auto key = keyOfUid_.find(uid);
  if (key == keyOfUid_.end()) return;
  bySortKey_.erase(key->second);
  keyOfUid_.erase(key);
}

bool TocOutline::apply(const BlockChangeBatch& batch) {
  bool changed = false;
  for (const auto& change : batch.changes) {
    if (const auto* upsert = std::get_if<BlockUpsert>(&change)) {
      const BlockDraft& draft = upsert->draft;
      auto entry = entryOf(draft);
      const auto known = keyOfUid_.find(draft.uid);
      // The key is compared as well as the entry: a heading moved from "b" to "d" has an equal
      // entry but a new place.
      if (known != keyOfUid_.end() && entry && known->second == draft.sortKey &&
          bySortKey_.at(known->second) == *entry) {
        continue;  // a heading edited elsewhere than its text, or not at all
      }
      if (known == keyOfUid_.end() && !entry) continue;
      // Serves a moved, retitled or re-levelled heading, and one that stopped being a heading,
      // which gets no new entry below.
      remove(draft.uid);
      if (entry) {
        keyOfUid_[draft.uid] = draft.sortKey;
        bySortKey_[draft.sortKey] = std::move(*entry);
      }
      changed = true;
    } else {
      const std::string& uid = std::get<BlockDelete>(change).uid;
      if (keyOfUid_.count(uid) == 0) continue;
      remove(uid);
      changed = true;
    }
  }
  return changed;
}

std::vector<TocEntry> TocOutline::entries() const {
  std::vector<TocEntry> out;
  out.reserve(bySortKey_.size());
  // The map runs in ascending key order, so no sorting is needed.
  for (const auto& [key, entry] : bySortKey_) out.push_back(entry);
  return out;
}

std::optional<std::string> TocOutline::headingAtOrAbove(QTextBlock block) {
  for (; block.isValid(); block = block.previous()) {
    const QString type = block.blockFormat().stringProperty(NodeFormat::kBlockType);
    if (DocumentNodes::kindOf(block) == NodeKind::paragraph && type.startsWith(QLatin1String("header")) &&
        !block.text().trimmed().isEmpty()) {
      return stripDashes(DocumentNodes::idOf(block));
    }
  }
  return std::nullopt;
}

}  // namespace vellumo
