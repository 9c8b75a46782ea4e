// DocumentBlockSync: changes of the page document as block changes.
//
// Each document notification becomes at most one BlockChangeBatch on the
// change stream, before the notification returns. An edit names the nodes
// it touched (the incremental path: only those nodes, plus the nodes whose
// sort key a structural change made wrong); a notification without edits
// (undo, redo) compares every node with its last recorded draft (the full
// path). A draft is recorded when it is handed to the stream; comparisons go
// by signature: type|depth|sortKey|text JSON|stable props JSON.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QString>
#include <QTextBlock>

#include "editor/document/block_records.h"
#include "editor/document/document_change.h"
#include "editor/document/editor_node.h"
#include "editor/engine/block_change.h"
#include "editor/engine/change_stream.h"
#include "platform/clock.h"

namespace vellumo {

class EditorDocument;

class DocumentBlockSync {
 public:
  DocumentBlockSync(const DocumentBlockSync&) = delete;
  DocumentBlockSync& operator=(const DocumentBlockSync&) = delete;
  // Borrows both, which must outlive this object.
  DocumentBlockSync(EditorDocument& document, const Clock& clock, std::string pageUid);

  const std::string& pageUid() const { return pageUid_; }
  ChangeStream<BlockChangeBatch>& changes() { return changes_; }

  // Room for `count` nodes in all in one more of the per-node tables;
  // false once every one has it.
  bool reserveNext(qsizetype count) {
    if (sortKeys_.capacity() < count) {
      sortKeys_.reserve(count);
    } else if (known_.capacity() < count) {
      known_.reserve(count);
    } else {
      return false;
    }
    return true;
  }
  // Records a stored block for node `nodeId` (at load, and for blocks the
  // store already holds): its sort key and its draft.
  void remember(const QString& nodeId, BlockDraft stored);
  // Records a block that is about to replace or join the document as
  // `node`: what the document will report for it then counts as stored.
  void rememberApplied(const QString& nodeId, const BlockDraft& stored, const EditorNode& node);
  void setSortKey(const QString& nodeId, std::string sortKey) {
    sortKeys_[nodeId] = std::move(sortKey);
    keysInOrder_ = false;
  }
  std::optional<std::string> sortKeyOf(const QString& nodeId) const;
  bool isKnown(const QString& nodeId) const { return known_.contains(nodeId); }
  void forget(const QString& nodeId);

  void onDocumentChanged(const DocumentChange& change);

  BlockDraft draftFor(const QTextBlock& block);
  // The drafts of the whole page (built whole first).
  std::vector<BlockDraft> draftsFor();
  // The drafts of the blocks built so far, from block `first` on.
  std::vector<BlockDraft> draftsFrom(int first);
  // Runs before anything that reads the page as a whole (the drafts of
  // every block, a full comparison): the owner completes the document.
  void beforeWholePage(std::function<void()> complete) { beforeWholePage_ = std::move(complete); }
  // Records the draft of `block` and appends an upsert when it changed
  // (always when forced).
  void recordNodeChange(const QTextBlock& block, std::vector<BlockChange>& out, bool force = false);
  // Gives a key to every node without one or out of order; answers the ids
  // it assigned, with their blocks.
  std::vector<std::pair<QString, QTextBlock>> repairSortKeys();
  // The same after a change that only inserted `inserted` (and edited or
  // removed others) while every other key was in order: only the stretch
  // from the first to the last inserted node is looked at, so a paste that
  // lands in parts costs each part its own size, not the page's.
  std::vector<std::pair<QString, QTextBlock>> repairSortKeysAround(const std::vector<QTextBlock>& inserted);

  static std::string signature(const BlockDraft& draft);

  // Runs after every notification (hidden blocks, format state), with the
  // ids named by the edits; empty for a full comparison.
  void onAfterChange(std::function<void(const DocumentChange&)> listener) { afterChange_ = std::move(listener); }

 private:
  // What a node held when it was last stored or handed to the stream, kept
  // small: a page keeps one per node, a long paste tens of thousands. The
  // comparison needs only a digest of what the signature holds, and the
  // next draft only the times and clock stamp. A loaded block is kept whole until its
  // first comparison: an open remembers every block, but an edit compares
  // only a few.
  using Digest = std::array<char, 16>;
  // Of the signature's parts, the text's runs in a form of their own with
  // every field length-prefixed rather than as JSON: two drafts get one
  // digest only when their signatures are equal, and a long block's
  // digest takes a fraction of the time its JSON would.
  static Digest digestOf(const BlockDraft& draft);
  struct Known {
    Block::Time createdAt{};
    Block::Time updatedAt{};
    std::string hlc;
    std::unique_ptr<BlockDraft> loaded;
    Digest digest{};
    const Digest& compared() {
      if (loaded) {
        digest = digestOf(*loaded);
        loaded.reset();
      }
      return digest;
    }
  };

  // Forgets what `nodeId` held; false when nothing was known of it.
  bool dropKnown(const QString& nodeId);

  EditorDocument& document_;
  const Clock& clock_;
  std::string pageUid_;
  struct KeyEntry {
    QString id;
    QTextBlock block;
    const std::string* key;  // none: no usable key
  };
  KeyEntry keyEntryOf(const QTextBlock& block) const;
  // Keys for the entries without one or out of order, between `before`
  // and `after` (the usable keys around the entries; none: the page's
  // edge). A stretch of n nodes between two keys gets keys that halve the
  // room, so their length grows with log n, not with n; a single node
  // goes to the middle.
  std::vector<std::pair<QString, QTextBlock>> assignKeys(const std::vector<KeyEntry>& entries,
                                                         std::optional<std::string> before,
                                                         const std::optional<std::string>& after);

  QHash<QString, std::string> sortKeys_;
  // Whether the last repair left every key in order and nothing set a key
  // since: then a change needs only the stretch it inserted repaired.
  bool keysInOrder_ = false;
  // Held by pointer: the table's slots stay small, so making room for a
  // long paste's nodes at once costs little.
  QHash<QString, std::shared_ptr<Known>> known_;
  // When each node the table above does not hold was first seen: nodes
  // not handed to the stream yet, and nodes removed (one brought back
  // keeps the time it was made).
  QHash<QString, Block::Time> firstSeen_;
  ChangeStream<BlockChangeBatch> changes_;
  std::function<void(const DocumentChange&)> afterChange_;
  std::function<void()> beforeWholePage_;
};

}  // namespace vellumo
