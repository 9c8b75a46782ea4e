#include "editor/engine/document_block_sync.h"

#include <algorithm>

#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/editor_document.h"
#include "editor/stable_json.h"
#include "store/sort_key/sort_key.h"

namespace vellumo {

DocumentBlockSync::DocumentBlockSync(EditorDocument& document, const Clock& clock, std::string pageUid)
    : document_(document), clock_(clock), pageUid_(std::move(pageUid)) {}

void DocumentBlockSync::remember(const QString& nodeId, BlockDraft stored) {
  sortKeys_[nodeId] = stored.sortKey;
  known_[nodeId] = Known{std::move(stored), std::nullopt};
}

void DocumentBlockSync::rememberApplied(const QString& nodeId, const BlockDraft& stored, const EditorNode& node) {
  BlockContent content = BlockContent::fromNode(node);
  BlockDraft draft = stored;
  draft.uid = stripDashes(nodeId);
  draft.pageUid = pageUid_;
  draft.depth = content.depth;
  draft.type = std::move(content.type);
  draft.text = std::move(content.text);
  draft.props = std::move(content.props);
  remember(nodeId, std::move(draft));
}

std::optional<std::string> DocumentBlockSync::sortKeyOf(const QString& nodeId) const {
  const auto it = sortKeys_.find(nodeId);
  if (it == sortKeys_.end()) return std::nullopt;
  return it.value();
}

void DocumentBlockSync::forget(const QString& nodeId) {
  sortKeys_.remove(nodeId);
  known_.remove(nodeId);
}

std::string DocumentBlockSync::signature(const BlockDraft& draft) {
  std::string out = draft.type;
  out += '|';
  out += std::to_string(draft.depth);
  out += '|';
  out += draft.sortKey;
  out += '|';
  out += draft.text.toJsonText();
  out += '|';
  out += stableJsonOfMap(draft.props);
  return out;
}

BlockDraft DocumentBlockSync::draftFor(const QTextBlock& block) {
  const EditorNode node = DocumentNodes::read(block);
  BlockContent content = BlockContent::fromNode(node);
  BlockDraft draft;
  const auto previous = known_.constFind(node.id);
  if (previous != known_.constEnd()) {
    draft.createdAt = previous->draft.createdAt;
    draft.updatedAt = previous->draft.updatedAt;
    draft.hlc = previous->draft.hlc;
  } else {
    auto seen = firstSeen_.find(node.id);
    if (seen == firstSeen_.end()) seen = firstSeen_.insert(node.id, clock_.now());
    draft.createdAt = seen.value();
    draft.updatedAt = draft.createdAt;
  }
  draft.uid = stripDashes(node.id);
  draft.pageUid = pageUid_;
  draft.sortKey = sortKeys_.value(node.id);
  draft.depth = content.depth;
  draft.type = std::move(content.type);
  draft.text = std::move(content.text);
  draft.props = std::move(content.props);
  return draft;
}

std::vector<BlockDraft> DocumentBlockSync::draftsFor() {
  if (beforeWholePage_) beforeWholePage_();
  return draftsFrom(0);
}

std::vector<BlockDraft> DocumentBlockSync::draftsFrom(int first) {
  std::vector<BlockDraft> drafts;
  drafts.reserve(std::max(0, document_.nodeCount() - first));
  for (QTextBlock block = document_.blockAt(first); block.isValid(); block = block.next()) {
    drafts.push_back(draftFor(block));
  }
  return drafts;
}

void DocumentBlockSync::recordNodeChange(const QTextBlock& block, std::vector<BlockChange>& out, bool force) {
  BlockDraft draft = draftFor(block);
  std::string sig = signature(draft);
  const QString id = DocumentNodes::idOf(block);
  if (!force) {
    const auto known = known_.constFind(id);
    if (known != known_.constEnd() && known->signatureOf() == sig) return;
  }
  known_[id] = Known{draft, std::move(sig)};
  out.push_back(BlockUpsert{std::move(draft)});
}

std::vector<std::pair<QString, QTextBlock>> DocumentBlockSync::repairSortKeys() {
  // Keys and ids in document order, with the index of the next node that
  // has a key, so finding "the next key above prev" skips keyless runs. A
  // stored key that is not a valid key (a row from another version or a
  // damaged backup) counts as none: it is replaced, never built upon.
  struct Entry {
    QString id;
    QTextBlock block;
    const std::string* key;
  };
  std::vector<Entry> entries;
  entries.reserve(document_.nodeCount());
  for (QTextBlock block = document_.document().begin(); block.isValid(); block = block.next()) {
    const QString id = DocumentNodes::idOf(block);
    const auto it = sortKeys_.constFind(id);
    const bool usable = it != sortKeys_.constEnd() && SortKey::isValid(it.value());
    entries.push_back({id, block, usable ? &it.value() : nullptr});
  }
  const int n = int(entries.size());
  std::vector<int> nextKeyed(n + 1, n);
  for (int i = n - 1; i >= 0; --i) nextKeyed[i] = entries[i].key ? i : nextKeyed[i + 1];

  std::vector<std::pair<QString, QTextBlock>> repaired;
  std::vector<std::pair<QString, std::string>> assigned;
  std::optional<std::string> prev;
  for (int i = 0; i < n; ++i) {
    const std::string* key = entries[i].key;
    std::optional<std::string> next;
    for (int j = nextKeyed[i + 1]; j < n; j = nextKeyed[j + 1]) {
      if (!prev || *entries[j].key > *prev) {
        next = *entries[j].key;
        break;
      }
    }
    const bool keep = key != nullptr && (!prev || *key > *prev) && (!next || *key < *next);
    if (keep) {
      prev = *key;
      continue;
    }
    std::string fresh = SortKey::between(prev, next);
    prev = fresh;
    assigned.emplace_back(entries[i].id, std::move(fresh));
    repaired.emplace_back(entries[i].id, entries[i].block);
  }
  // Written after the walk: the entries point into the map.
  for (auto& [id, key] : assigned) sortKeys_[id] = std::move(key);
  return repaired;
}

void DocumentBlockSync::onDocumentChanged(const DocumentChange& change) {
  std::vector<BlockChange> out;
  bool flushNow = false;
  if (!change.edits.empty()) {
    std::vector<QString> order;
    QHash<QString, QTextBlock> blocks;
    bool structural = false;
    auto note = [&](const QString& id, const QTextBlock& block) {
      auto it = blocks.find(id);
      if (it == blocks.end()) {
        order.push_back(id);
        blocks.insert(id, block);
      } else if (block.isValid()) {
        it.value() = block;
      }
    };
    for (const auto& edit : change.edits) {
      note(edit.nodeId, edit.block);
      structural = structural || edit.isStructural();
    }
    if (structural) {
      for (const auto& [id, block] : repairSortKeys()) note(id, block);
    }
    for (const auto& id : order) {
      const QTextBlock block = blocks.value(id);
      if (block.isValid() && DocumentNodes::idOf(block) == id) {
        recordNodeChange(block, out);
        continue;
      }
      sortKeys_.remove(id);
      if (known_.remove(id) > 0) out.push_back(BlockDelete{stripDashes(id)});
    }
    flushNow = structural || out.size() >= 2;
  } else {
    if (beforeWholePage_) beforeWholePage_();
    std::set<QString> repaired;
    for (const auto& entry : repairSortKeys()) repaired.insert(entry.first);
    QSet<QString> present;
    present.reserve(document_.nodeCount());
    for (QTextBlock block = document_.document().begin(); block.isValid(); block = block.next()) {
      const QString id = DocumentNodes::idOf(block);
      present.insert(id);
      recordNodeChange(block, out, repaired.count(id) > 0);
    }
    std::vector<QString> gone;
    for (auto it = known_.constBegin(); it != known_.constEnd(); ++it) {
      if (!present.contains(it.key())) gone.push_back(it.key());
    }
    std::sort(gone.begin(), gone.end());  // the map has no order; the batch has one
    for (const auto& id : gone) {
      known_.remove(id);
      sortKeys_.remove(id);
      out.push_back(BlockDelete{stripDashes(id)});
    }
    const bool deleted = !gone.empty();
    flushNow = out.size() >= 2 || deleted;
  }
  if (afterChange_) afterChange_(change);
  if (!out.empty()) changes_.publish(BlockChangeBatch{std::move(out), flushNow});
}

}  // namespace vellumo
