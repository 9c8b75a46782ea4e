// NodeChangeTracker: Qt's positional document changes as node edits.
//
// Every block carries its node's id in a NodeMarker (see NodeIds). Qt deletes
// the marker with the block, and never copies it. So after each
// contentsChange the blocks of the changed range without a marker are new
// (a split, a paste: they get a fresh id), those whose marker an edit of ours
// just made are new with the id given, the others were edited, and the
// markers destroyed meanwhile name the removed nodes. Work is proportional to
// the changed range, never to the document.
//
// Undo does not bring markers back: with every change that made or removed
// blocks the tracker records, in the same undo step, which ids the blocks of
// the changed range had before and after it, and undo and redo give the
// blocks they bring back exactly those ids.
//
// While held, the changes Qt reports are gathered and go out with the next
// change reported after the hold: an edit that Qt sees as two (a block
// taken out in one place and put back in another) is one change of nodes,
// and its node counts as moved.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QSet>
#include <QString>
#include <QTextDocument>

#include "editor/document/document_change.h"
#include "editor/document/node_ids.h"

namespace vellumo {

class NodeChangeTracker {
 public:
  using Listener = std::function<void(const DocumentChange&)>;

  // Borrows `document`, which must outlive the tracker; its blocks carry
  // their markers of `ids` already.
  NodeChangeTracker(QTextDocument& document, Listener listener, std::shared_ptr<NodeIds> ids);
  ~NodeChangeTracker();
  NodeChangeTracker(const NodeChangeTracker&) = delete;
  NodeChangeTracker& operator=(const NodeChangeTracker&) = delete;

  // Gives a block that an edit of ours just made (or gave another node) the
  // id of its node; the change reports the node as inserted (or moved), and
  // redo gives the block the id again.
  void assign(QTextBlock block, const QString& id);
  // From here to recordGathered, assign keeps what redo needs for one undo
  // record of all the blocks it labels instead of one record each, so a
  // paste of thousands of blocks keeps one. The blocks must stay where they
  // were labelled until then: a run of blocks each inserted after the one
  // before.
  void gather() { gathering_ = true; }
  void recordGathered();
  // Before an edit of ours removes `block` or gives it another node: undo
  // gives the block its id back.
  void forget(const QTextBlock& block);
  // Gathers the changes reported until the matching release; they are
  // sent with the next change reported after it, which the holder must
  // make (inside an outer edit block Qt reports nothing meanwhile, and
  // nothing is gathered). Holds nest.
  void hold() { ++held_; }
  void release() { --held_; }
  // Room for `count` nodes in all, made before a long run of insertions;
  // false when there was room already.
  bool reserve(qsizetype count) {
    if (ids_->live.capacity() >= count) return false;
    ids_->live.reserve(count);
    return true;
  }
  // Whether a live block carries `id`.
  bool isLive(const QString& id) const { return ids_->live.contains(id); }
  // A fresh node id of the editor's making (with dashes).
  static QString freshId();

  // What undo brings back of one recorded change: the blocks of the range
  // [position, position + length] that have no marker get `ids` in order.
  struct Restore {
    int position = 0;
    int length = 0;
    QList<QString> ids;
  };
  // Runs Qt's undo or redo (the changes it reports record nothing).
  void replay(const std::function<void()>& undoOrRedo);
  // Called by the recorded steps while Qt undoes or redoes them.
  void replayed() { replaying_ = true; }
  void label(QTextBlock block, const QString& id) { NodeMarker::label(block, ids_, id, true); }
  void restoreLater(Restore restore);
  void restoreNow();

 private:
  void onContentsChange(int position, int removed, int added);
  void record(int position, int removed, QList<QString> gone, std::vector<std::pair<int, QString>> made);
  void send();

  QTextDocument& document_;
  Listener listener_;
  std::shared_ptr<NodeIds> ids_;
  bool inChange_ = false;
  bool replaying_ = false;
  bool inReplay_ = false;
  // Ids whose removal an edit of ours recorded itself since the last change.
  QSet<QString> forgotten_;
  int held_ = 0;
  bool gathering_ = false;
  std::vector<std::pair<int, QString>> gathered_;  // block position -> id
  std::optional<Restore> restore_;
  // The edits seen while held, in the order they were seen.
  DocumentChange pending_;
  QMetaObject::Connection connection_;
};

}  // namespace vellumo
