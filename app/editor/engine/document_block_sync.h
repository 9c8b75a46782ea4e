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

  // Room for `count` nodes in all in the table kept per node; false when
  // it had it.
  bool reserveNext(qsizetype count) {
    if (nodes_.capacity() >= count) return false;
    nodes_.reserve(count);
    return true;
  }
  // Records a stored block for node `nodeId` (at load, and for blocks the
  // store already holds): its sort key and its draft.
  void remember(const QString& nodeId, BlockDraft stored);
  // Records a block that is about to replace or join the document as
  // `node`: what the document will report for it then counts as stored.
  void rememberApplied(const QString& nodeId, const BlockDraft& stored, const EditorNode& node);
  void setSortKey(const QString& nodeId, std::string sortKey) {
    nodes_[nodeId].setKey(std::move(sortKey));
    keysInOrder_ = false;
  }
  std::optional<std::string> sortKeyOf(const QString& nodeId) const;
  bool isKnown(const QString& nodeId) const {
    const auto it = nodes_.constFind(nodeId);
    return it != nodes_.constEnd() && it->known;
  }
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
  // What is kept of each node, in one table of one small record per node
  // (a page keeps one per block, a long paste tens of thousands): its sort
  // key, and what it held when it was last stored or handed to the stream.
  // The comparison needs only a digest of what the signature holds, and
  // the next draft only the times and clock stamp. A loaded block is kept
  // whole until its first comparison: an open remembers every block, but
  // an edit compares only a few.
  using Digest = std::array<char, 16>;
  // Of the signature's parts, the text's runs in a form of their own with
  // every field length-prefixed rather than as JSON: two drafts get one
  // digest only when their signatures are equal, and a long block's
  // digest takes a fraction of the time its JSON would.
  static Digest digestOf(const BlockDraft& draft);
  // What a stored block brings beyond what a block made here has (made
  // here: updated when made, no clock stamp yet), and a loaded block whole
  // until its first comparison.
  struct Stored {
    Block::Time updatedAt{};
    std::string hlc;
    std::unique_ptr<BlockDraft> loaded;
  };
  struct Node {
    std::string sortKey;
    Block::Time createdAt{};
    std::shared_ptr<Stored> stored;  // none for a block made here
    Digest digest{};
    bool hasKey = false;
    bool known = false;  // stored, or handed to the stream: the fields above hold
    void setKey(std::string key) {
      sortKey = std::move(key);
      hasKey = true;
    }
    Block::Time updatedAt() const { return stored ? stored->updatedAt : createdAt; }
    std::string hlc() const { return stored ? stored->hlc : std::string(); }
    const Digest& compared() {
      if (stored && stored->loaded) {
        digest = digestOf(*stored->loaded);
        stored->loaded.reset();
      }
      return digest;
    }
  };

  // Forgets the node's key and what it held; true when a draft of it was
  // recorded.
  bool dropNode(const QString& nodeId);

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

  QHash<QString, Node> nodes_;
  // Whether the last repair left every key in order and nothing set a key
  // since: then a change needs only the stretch it inserted repaired.
  bool keysInOrder_ = false;
  // When each node the table above knows nothing recorded of was first
  // seen: nodes not handed to the stream yet, and nodes removed (one
  // brought back keeps the time it was made).
  QHash<QString, Block::Time> firstSeen_;
  ChangeStream<BlockChangeBatch> changes_;
  std::function<void(const DocumentChange&)> afterChange_;
  std::function<void()> beforeWholePage_;
};

}  // namespace vellumo
