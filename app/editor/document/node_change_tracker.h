// NodeChangeTracker: Qt's positional document changes as node edits.
//
// Every block that the tracker has seen carries a small marker as its
// QTextBlockUserData. Qt deletes that marker with the block, and never copies
// it: a block split off by Enter, pasted, or brought back by undo has none.
// So after each contentsChange the blocks of the changed range without a
// marker are new (or moved, when their id was just removed), those with one
// were edited, and the markers destroyed meanwhile name the removed nodes.
// Work is proportional to the changed range, never to the document.
//
// A new block whose id another live block already carries (Enter copies the
// block format) gets a fresh id inside the same undo step.
//
// While held, the changes Qt reports are gathered and go out with the next
// change reported after the hold: an edit that Qt sees as two (a block
// taken out in one place and put back in another) is one change of nodes,
// and its node counts as moved.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QHash>
#include <QSet>
#include <QString>
#include <QTextDocument>

#include "editor/document/document_change.h"

namespace vellumo {

class NodeChangeTracker {
 public:
  using Listener = std::function<void(const DocumentChange&)>;

  // Borrows `document`, which must outlive the tracker; marks every block.
  NodeChangeTracker(QTextDocument& document, Listener listener);
  ~NodeChangeTracker();
  NodeChangeTracker(const NodeChangeTracker&) = delete;
  NodeChangeTracker& operator=(const NodeChangeTracker&) = delete;

  // Marks every block again (after a load). No notification.
  void markAll();
  // Marks `from` and every block after it as known nodes (blocks the owner
  // appended with the document's signals off). No notification.
  void markFrom(QTextBlock from);
  // Gathers the changes reported until the matching release; they are
  // sent with the next change reported after it, which the holder must
  // make (inside an outer edit block Qt reports nothing meanwhile, and
  // nothing is gathered). Holds nest.
  void hold() { ++held_; }
  void release() { --held_; }
  // Room for `count` nodes in all, made before a long run of insertions;
  // false when there was room already.
  bool reserve(qsizetype count) {
    if (live_.capacity() >= count) return false;
    live_.reserve(count);
    return true;
  }
  // Whether a live block carries `id`.
  bool isLive(const QString& id) const { return live_.contains(id); }
  // A fresh node id of the editor's making (with dashes).
  static QString freshId();

  struct Shared;

 private:
  void onContentsChange(int position, int removed, int added);
  void mark(QTextBlock block, const QString& id);
  void send();

  QTextDocument& document_;
  Listener listener_;
  std::shared_ptr<Shared> shared_;
  QHash<QString, int> live_;  // id -> number of marked blocks carrying it
  bool inChange_ = false;
  int held_ = 0;
  // The edits seen while held, in the order they were seen.
  DocumentChange pending_;
  QMetaObject::Connection connection_;
  friend struct Shared;
};

}  // namespace vellumo
