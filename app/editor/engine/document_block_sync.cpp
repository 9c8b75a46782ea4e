/*
 * Turns edits of the document into block upserts and deletes, and gives blocks the sort keys that
 * hold their order. For each node id it remembers the key, the times and a digest of the block as
 * last recorded; `remember` and `rememberApplied` fill this from stored blocks.
 * `onDocumentChanged` first repairs keys where the order may have changed, then compares the
 * affected blocks with what is remembered, and last publishes the differences as one batch. Keys
 * come before comparing, because the sort key is part of the digest.
 */
#include "editor/engine/document_block_sync.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <variant>

#include <QCryptographicHash>

#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/editor_document.h"
#include "model/blocks/stable_json.h"
#include "store/sort_key/sort_key.h"

namespace vellumo {

DocumentBlockSync::DocumentBlockSync(EditorDocument& document, const Clock& clock, std::string pageUid)
    : document_(document), clock_(clock), pageUid_(std::move(pageUid)) {}

void DocumentBlockSync::remember(const QString& nodeId, BlockDraft stored) {
  // A stored key comes in unchecked, so the next structural change walks the whole page.
  keysInOrder_ = false;
  Node& node = nodes_[nodeId];
  node.setKey(stored.sortKey);
  node.known = true;
  node.createdAt = stored.createdAt;
  node.stored = std::make_shared<Stored>(Stored{stored.updatedAt, stored.hlc, nullptr});
  node.stored->loaded = std::make_unique<BlockDraft>(std::move(stored));
}

// Takes the key and times from the stored draft but the content from the node, so that the
// baseline is what `draftFor` reads from such a node and a difference in form alone does not count
// as an edit.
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
  const auto it = nodes_.constFind(nodeId);
  if (it == nodes_.constEnd() || !it->hasKey) return std::nullopt;
  return it->sortKey;
}

void DocumentBlockSync::forget(const QString& nodeId) { dropNode(nodeId); }

// Returns whether the node had been recorded, so that a caller can publish a delete only for such
// a block; `forget` ignores the answer and publishes nothing.
bool DocumentBlockSync::dropNode(const QString& nodeId) {
  const auto it = nodes_.constFind(nodeId);
  if (it == nodes_.constEnd()) return false;
  const bool known = it->known;
  // A node that comes back (undo of its removal) is the one made then.
  if (known) firstSeen_.insert(nodeId, it->createdAt);
  nodes_.erase(it);
  return known;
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

namespace {

// Appends `field` with its length before it, so that no two lists of
// fields write the same bytes.
void addField(std::string& out, std::string_view field) {
  // The fields "ab", "c" and "a", "bc" would join to the same bytes; the lengths 2, 1 and 1, 2
  // tell them apart. A length is written in the machine's byte order.
  const auto size = std::uint32_t(field.size());
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out.append(field);
}

void addOptional(std::string& out, const std::optional<std::string>& field) {
  out += field ? '+' : '-';
  if (field) addField(out, *field);
}

void addRuns(std::string& out, const BlockText& text) {
  // Each run starts with a letter for its kind, and its marks with their count, so that equal
  // bytes in different roles do not look alike.
  for (const InlineRun& run : text.runs()) {
    if (const auto* textRun = std::get_if<TextRun>(&run)) {
      out += 'T';
      addField(out, textRun->text());
      out += char(textRun->marks().size());
      for (const TextMark mark : textRun->marks()) out += char(mark.value());
      addOptional(out, textRun->highlight());
      addOptional(out, textRun->link());
      addField(out, std::to_string(textRun->extraMarks().size()));
      for (const auto& name : textRun->extraMarks()) addField(out, name);
    } else if (const auto* mention = std::get_if<MentionRun>(&run)) {
      out += 'M';
      addField(out, mention->pageUid);
    } else {
      out += 'U';
      // With `replace`, invalid UTF-8 is substituted, where the default handler would throw.
      addField(out, std::get<UnknownRun>(run).object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
  }
}

}  // namespace

// Uid, page and times are left out: only type, depth, sort key, text and props make a block count
// as changed.
DocumentBlockSync::Digest DocumentBlockSync::digestOf(const BlockDraft& draft) {
  std::string fields;
  addField(fields, draft.type);
  addField(fields, std::to_string(draft.depth));
  addField(fields, draft.sortKey);
  addRuns(fields, draft.text);
  fields += '|';
  addField(fields, stableJsonOfMap(draft.props));
  const QByteArray hash = QCryptographicHash::hash(QByteArrayView(fields.data(), qsizetype(fields.size())),
                                                   QCryptographicHash::Blake2s_128);
  Digest digest{};
  std::copy_n(hash.constData(), std::min(qsizetype(digest.size()), hash.size()), digest.begin());
  return digest;
}

BlockDraft DocumentBlockSync::draftFor(const QTextBlock& block) {
  const EditorNode node = DocumentNodes::read(block);
  BlockContent content = BlockContent::fromNode(node);
  BlockDraft draft;
  const auto kept = nodes_.constFind(node.id);
  if (kept != nodes_.constEnd() && kept->known) {
    draft.createdAt = kept->createdAt;
    draft.updatedAt = kept->updatedAt();
    draft.hlc = kept->hlc();
  } else {
    auto seen = firstSeen_.find(node.id);
    // The first reading fixes the creation time, so a node read several times before it is
    // recorded keeps the same one.
    if (seen == firstSeen_.end()) seen = firstSeen_.insert(node.id, clock_.now());
    draft.createdAt = seen.value();
    draft.updatedAt = draft.createdAt;
  }
  draft.uid = stripDashes(node.id);
  draft.pageUid = pageUid_;
  // A node can have a key before it is recorded, since `assignKeys` writes keys first.
  if (kept != nodes_.constEnd() && kept->hasKey) draft.sortKey = kept->sortKey;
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

// Adds an upsert to `out` when the block is new, differs from its last record or `force` is set,
// and makes its present state the baseline for the next comparison.
void DocumentBlockSync::recordNodeChange(const QTextBlock& block, std::vector<BlockChange>& out, bool force) {
  BlockDraft draft = draftFor(block);
  const QString id = DocumentNodes::idOf(block);
  const Digest digest = digestOf(draft);
  Node& node = nodes_[id];
  if (node.known && !force && node.compared() == digest) return;
  node.known = true;
  node.createdAt = draft.createdAt;
  if (draft.updatedAt == draft.createdAt && draft.hlc.empty()) {
    node.stored.reset();
  } else if (node.stored) {
    node.stored->updatedAt = draft.updatedAt;
    node.stored->hlc = draft.hlc;
    node.stored->loaded.reset();
  } else {
    node.stored = std::make_shared<Stored>(Stored{draft.updatedAt, draft.hlc, nullptr});
  }
  node.digest = digest;
  // The creation time is in the node now; `dropNode` files it here again if the node goes.
  firstSeen_.remove(id);
  out.push_back(BlockUpsert{std::move(draft)});
}

namespace {

// n keys strictly between `a` and `b` (both given), in order, each made by
// halving the room left.
void keysBetween(const std::string& a, const std::string& b, std::size_t n, std::vector<std::string>& out) {
  if (n == 0) return;
  std::string middle = SortKey::between(a, b);
  // With n = 4, two keys go below the middle and one above it, so the recursion is only about
  // log2(n) deep.
  keysBetween(a, middle, n / 2, out);
  out.push_back(middle);
  keysBetween(middle, b, n - n / 2 - 1, out);
}

}  // namespace

DocumentBlockSync::KeyEntry DocumentBlockSync::keyEntryOf(const QTextBlock& block) const {
  // A stored key that is not a valid key (a row from another version or a
  // damaged backup) counts as none: it is replaced, never built upon.
  QString id = DocumentNodes::idOf(block);
  const auto it = nodes_.constFind(id);
  const bool usable = it != nodes_.constEnd() && it->hasKey && SortKey::isValid(it->sortKey);
  // The key pointer leads into `nodes_`, so nothing may be added to or removed from the map while
  // the entries are in use.
  return {std::move(id), block, usable ? &it->sortKey : nullptr};
}

std::vector<std::pair<QString, QTextBlock>> DocumentBlockSync::repairSortKeys() {
  std::vector<KeyEntry> entries;
  entries.reserve(document_.nodeCount());
  for (QTextBlock block = document_.document().begin(); block.isValid(); block = block.next()) {
    entries.push_back(keyEntryOf(block));
  }
  auto repaired = assignKeys(entries, std::nullopt, std::nullopt);
  keysInOrder_ = true;
  return repaired;
}

std::vector<std::pair<QString, QTextBlock>> DocumentBlockSync::repairSortKeysAround(
    const std::vector<QTextBlock>& inserted) {
  // With no insertion, as when blocks were only removed, the remaining keys are still in order.
  if (inserted.empty()) return {};
  // Insertions need not be adjacent: with blocks 4 and 7 inserted, 4 to 7 are walked, and the keys
  // of 3 and 8 are the bounds.
  int first = inserted.front().blockNumber();
  int last = first;
  for (const auto& block : inserted) {
    const int number = block.blockNumber();
    first = std::min(first, number);
    last = std::max(last, number);
  }
  // The neighbours of the stretch have their keys, in order, unless
  // something broke what this relies on: then the whole page is repaired.
  std::optional<std::string> before;
  std::optional<std::string> after;
  const QTextBlock previous = document_.blockAt(first).previous();
  const QTextBlock next = document_.blockAt(last).next();
  const KeyEntry previousEntry = previous.isValid() ? keyEntryOf(previous) : KeyEntry{{}, {}, nullptr};
  const KeyEntry nextEntry = next.isValid() ? keyEntryOf(next) : KeyEntry{{}, {}, nullptr};
  if ((previous.isValid() && previousEntry.key == nullptr) || (next.isValid() && nextEntry.key == nullptr)) {
    return repairSortKeys();
  }
  if (previousEntry.key != nullptr) before = *previousEntry.key;
  if (nextEntry.key != nullptr) after = *nextEntry.key;
  if (before && after && !(*before < *after)) return repairSortKeys();
  std::vector<KeyEntry> entries;
  entries.reserve(std::size_t(last - first + 1));
  for (QTextBlock block = document_.blockAt(first); block.isValid() && block.blockNumber() <= last;
       block = block.next()) {
    entries.push_back(keyEntryOf(block));
  }
  return assignKeys(entries, std::move(before), after);
}

// Gives a new key to each entry that breaks the rising order between `before` and `after`, and
// returns those entries. A key stays when it is above the previous one and below the next key that
// is also above the previous one. With numbers for keys, 10, 30, 20, 40 becomes 10, 15, 20, 40: at
// 30, the next key above 10 is 20, so 30 is replaced. Of two equal neighbours the first is
// replaced.
std::vector<std::pair<QString, QTextBlock>> DocumentBlockSync::assignKeys(const std::vector<KeyEntry>& entries,
                                                                          std::optional<std::string> before,
                                                                          const std::optional<std::string>& after) {
  // The index of the next entry that has a key, so finding "the next key
  // above prev" skips keyless runs.
  const int n = int(entries.size());
  std::vector<int> nextKeyed(n + 1, n);
  for (int i = n - 1; i >= 0; --i) nextKeyed[i] = entries[i].key ? i : nextKeyed[i + 1];

  std::vector<std::pair<QString, QTextBlock>> repaired;
  std::vector<std::pair<QString, std::string>> assigned;
  std::optional<std::string>& prev = before;
  for (int i = 0; i < n; ++i) {
    const std::string* key = entries[i].key;
    std::optional<std::string> next;
    int nextIndex = n;
    for (int j = nextKeyed[i + 1]; j < n; j = nextKeyed[j + 1]) {
      if (!prev || *entries[j].key > *prev) {
        next = *entries[j].key;
        nextIndex = j;
        break;
      }
    }
    if (!next && after && (!prev || *after > *prev)) next = after;
    const bool keep = key != nullptr && (!prev || *key > *prev) && (!next || *key < *next);
    if (keep) {
      prev = *key;
      continue;
    }
    // Every entry from here to the next key above prev is without a usable
    // key or out of order: they get their keys together.
    const auto count = std::size_t(nextIndex - i);
    std::vector<std::string> fresh;
    // With numbers for keys and halving as the midpoint, two keyless blocks between 10 and 20 get
    // 11.25 and 12.5, which leaves the room above 15 for later parts.
    fresh.reserve(count);
    if (prev && next && count == 1) {
      fresh.push_back(SortKey::between(*prev, *next));
    } else if (prev && next) {
      // Within the lower half: more blocks land here in a moment when a
      // paste lands in parts, and each part halves the room only once.
      keysBetween(*prev, SortKey::between(*prev, *next), count, fresh);
    } else {
      // Towards an open end each key is one step on: short keys.
      std::optional<std::string> at = prev;
      for (std::size_t k = 0; k < count; ++k) {
        if (next) {
          at = SortKey::between(std::nullopt, k == 0 ? *next : fresh.back());
        } else {
          at = SortKey::between(at, std::nullopt);
        }
        fresh.push_back(*at);
      }
      // These keys were made downwards from `next`: 9, 8, 7 before a 10 turns into 7, 8, 9.
      if (next && !prev) std::reverse(fresh.begin(), fresh.end());
    }
    for (std::size_t k = 0; k < count; ++k) {
      const auto& entry = entries[std::size_t(i) + k];
      assigned.emplace_back(entry.id, fresh[k]);
      repaired.emplace_back(entry.id, entry.block);
    }
    prev = fresh.back();
    // The loop goes on at `nextIndex`; a key there lies above the last new one, so the order
    // carries on.
    i += int(count) - 1;
  }
  // Written after the walk: the entries point into the map.
  for (auto& [id, key] : assigned) nodes_[id].setKey(std::move(key));
  return repaired;
}

void DocumentBlockSync::onDocumentChanged(const DocumentChange& change) {
  std::vector<BlockChange> out;
  bool flushNow = false;
  // A node's present block is recorded; a node without one is deleted.
  const auto settle = [&](const QString& id, const QTextBlock& block) {
    if (block.isValid() && DocumentNodes::idOf(block) == id) {
      recordNodeChange(block, out);
      return;
    }
    // A node that came and went without being recorded gives no delete.
    if (dropNode(id)) out.push_back(BlockDelete{stripDashes(id)});
  };
  if (change.edits.size() == 1 && !change.edits.front().isStructural()) {
    // One node edited (a key typed): nothing to gather or repair.
    settle(change.edits.front().nodeId, change.edits.front().block);
  } else if (!change.edits.empty()) {
    std::vector<QString> order;
    QHash<QString, QTextBlock> blocks;
    bool structural = false;
    // Keeps each id once, in the order first mentioned, with its latest valid block. A later edit
    // without a block does not displace it; `settle` checks in the end whether the block still
    // holds the node.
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
      // Only insertions keep the other keys in order; a move may not.
      std::vector<QTextBlock> inserted;
      bool moved = false;
      for (const auto& edit : change.edits) {
        moved = moved || edit.kind == NodeEdit::Kind::moved;
        if (edit.kind == NodeEdit::Kind::inserted && edit.block.isValid() && DocumentNodes::idOf(edit.block) == edit.nodeId) {
          inserted.push_back(edit.block);
        }
      }
      const auto repaired = keysInOrder_ && !moved ? repairSortKeysAround(inserted) : repairSortKeys();
      // A repair can change the key of a block that no edit names; it joins the list so that its
      // new key is written.
      for (const auto& [id, block] : repaired) note(id, block);
    }
    for (const auto& id : order) settle(id, blocks.value(id));
    // Structural changes and changes of several blocks ask to be written at once; an edit within
    // one block does not.
    flushNow = structural || out.size() >= 2;
  } else {
    // A change that lists no edits does not say where it happened, so the whole page is compared
    // with the remembered nodes.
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
    // Collected first, because `dropNode` erases from the map that this loop walks.
    for (auto it = nodes_.constBegin(); it != nodes_.constEnd(); ++it) {
      if (it->known && !present.contains(it.key())) gone.push_back(it.key());
    }
    std::sort(gone.begin(), gone.end());  // the map has no order; the batch has one
    for (const auto& id : gone) {
      dropNode(id);
      out.push_back(BlockDelete{stripDashes(id)});
    }
    const bool deleted = !gone.empty();
    flushNow = out.size() >= 2 || deleted;
  }
  // Runs even when nothing is published, and before the listeners get the batch.
  if (afterChange_) afterChange_(change);
  if (!out.empty()) changes_.publish(BlockChangeBatch{std::move(out), flushNow});
}

}  // namespace vellumo
