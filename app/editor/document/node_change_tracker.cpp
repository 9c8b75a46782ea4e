#include "editor/document/node_change_tracker.h"

#include <QAbstractUndoItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QUuid>

#include <utility>

#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/undo_step_join.h"

namespace vellumo {
namespace {

using Labels = std::vector<std::pair<int, QString>>;  // block position -> id

// Gives blocks their ids again when Qt undoes or redoes the step it belongs
// to: `before` are the ids an undone change brings back (labelled once Qt has
// rebuilt the blocks), `after` the blocks the change made, labelled on redo
// at their positions.
class IdStep final : public QAbstractUndoItem {
 public:
  IdStep(std::shared_ptr<NodeIds> ids, QTextDocument& document, NodeChangeTracker::Restore before, Labels after)
      : ids_(std::move(ids)), document_(document), before_(std::move(before)), after_(std::move(after)) {}
  IdStep(const IdStep&) = delete;
  IdStep& operator=(const IdStep&) = delete;

  void undo() override {
    NodeChangeTracker* tracker = ids_->tracker;
    if (tracker == nullptr) return;
    tracker->replayed();
    tracker->restoreLater(before_);
  }

  void redo() override {
    NodeChangeTracker* tracker = ids_->tracker;
    if (tracker == nullptr) return;
    tracker->replayed();
    for (const auto& [position, id] : after_) {
      const QTextBlock block = document_.findBlock(position);
      if (block.isValid() && block.position() == position) tracker->label(block, id);
    }
  }

 private:
  std::shared_ptr<NodeIds> ids_;
  QTextDocument& document_;
  NodeChangeTracker::Restore before_;
  Labels after_;
};

// Blocks' ids at one point of an edit of ours, given back when Qt comes to
// that point again: on undo for blocks the edit then removes or gives
// another node, on redo for blocks it has just made.
class LabelStep final : public QAbstractUndoItem {
 public:
  LabelStep(std::shared_ptr<NodeIds> ids, QTextDocument& document, Labels labels, bool onUndo)
      : ids_(std::move(ids)), document_(document), labels_(std::move(labels)), onUndo_(onUndo) {}
  LabelStep(const LabelStep&) = delete;
  LabelStep& operator=(const LabelStep&) = delete;

  void undo() override {
    if (onUndo_) apply();
  }
  void redo() override {
    if (!onUndo_) apply();
  }

 private:
  void apply() {
    NodeChangeTracker* tracker = ids_->tracker;
    if (tracker == nullptr) return;
    tracker->replayed();
    for (const auto& [position, id] : labels_) {
      const QTextBlock block = document_.findBlock(position);
      if (block.isValid() && block.position() == position) tracker->label(block, id);
    }
  }

  std::shared_ptr<NodeIds> ids_;
  QTextDocument& document_;
  Labels labels_;
  bool onUndo_;
};

}  // namespace

NodeChangeTracker::NodeChangeTracker(QTextDocument& document, Listener listener, std::shared_ptr<NodeIds> ids)
    : document_(document), listener_(std::move(listener)), ids_(std::move(ids)) {
  ids_->tracker = this;
  ids_->removed.clear();
  ids_->removedOrder.clear();
  ids_->gone.clear();
  document_.documentLayout();  // Qt reports contentsChange only once a layout exists
  connection_ = QObject::connect(&document_, &QTextDocument::contentsChange,
                                 [this](int position, int removed, int added) { onContentsChange(position, removed, added); });
}

NodeChangeTracker::~NodeChangeTracker() {
  QObject::disconnect(connection_);
  ids_->tracker = nullptr;
}

QString NodeChangeTracker::freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void NodeChangeTracker::assign(QTextBlock block, const QString& id) {
  label(block, id);
  if (!document_.isUndoRedoEnabled()) return;
  if (gathering_) {
    gathered_.emplace_back(block.position(), id);
    return;
  }
  document_.appendUndoItem(new LabelStep(ids_, document_, Labels{{block.position(), id}}, false));
}

void NodeChangeTracker::recordGathered() {
  gathering_ = false;
  if (gathered_.empty()) return;
  Labels labels = std::exchange(gathered_, {});
  if (document_.isUndoRedoEnabled()) {
    document_.appendUndoItem(new LabelStep(ids_, document_, std::move(labels), false));
  }
}

void NodeChangeTracker::replay(const std::function<void()>& undoOrRedo) {
  const bool outer = std::exchange(inReplay_, true);
  undoOrRedo();
  inReplay_ = outer;
  // What a step left to give back belongs to that step's change only.
  restore_.reset();
  replaying_ = false;
}

void NodeChangeTracker::forget(const QTextBlock& block) {
  const NodeMarker* marker = NodeMarker::of(block);
  if (marker == nullptr) return;
  forgotten_.insert(marker->id());
  if (document_.isUndoRedoEnabled()) {
    document_.appendUndoItem(new LabelStep(ids_, document_, Labels{{block.position(), marker->id()}}, true));
  }
}

void NodeChangeTracker::restoreLater(Restore restore) {
  restoreNow();
  restore_ = std::move(restore);
}

void NodeChangeTracker::restoreNow() {
  if (!restore_) return;
  const Restore restore = *std::exchange(restore_, std::nullopt);
  qsizetype next = 0;
  for (QTextBlock block = document_.findBlock(restore.position);
       block.isValid() && block.position() <= restore.position + restore.length && next < restore.ids.size();
       block = block.next()) {
    if (NodeMarker::of(block) == nullptr) label(block, restore.ids[next++]);
  }
}

void NodeChangeTracker::onContentsChange(int position, int removed, int added) {
  if (inChange_) return;
  inChange_ = true;
  const bool replay = std::exchange(replaying_, false) || inReplay_;
  restoreNow();
  // An id seen in an earlier change of the same hold keeps its first edit,
  // unless it comes back as a new block (it was removed meanwhile).
  QSet<QString> seen;
  for (const auto& edit : pending_.edits) seen.insert(edit.nodeId);
  Labels made;
  const QTextBlock first = document_.findBlock(position);
  const QTextBlock last = document_.findBlock(position + added);
  QTextBlock end = last.isValid() ? last.next() : document_.end();
  for (QTextBlock block = first.isValid() ? first : document_.begin(); block.isValid() && block != end;
       block = block.next()) {
    NodeMarker* marker = NodeMarker::of(block);
    if (marker != nullptr && !marker->fresh()) {
      if (!seen.contains(marker->id())) pending_.edits.push_back({NodeEdit::Kind::contentChanged, marker->id(), block});
      continue;
    }
    QString id;
    if (marker != nullptr) {
      id = marker->id();
      marker->reported();
    } else {
      // Qt made the block (a split, a paste): its node is a new one. A block
      // without any node data (the text field made it on its own) becomes a
      // plain paragraph, with the format a loaded one has.
      id = freshId();
      const QTextBlockFormat format = block.blockFormat();
      if (!replay && !DocumentNodes::hasNodeData(format)) {
        UndoStepJoin::openLastStep(document_);
        QTextCursor cursor(block);
        cursor.joinPreviousEditBlock();
        cursor.setBlockFormat(DocumentNodes::formatOf(BlockNodeFactory::emptyParagraph(id, 0)));
        cursor.endEditBlock();
      }
      NodeMarker::label(block, ids_, id, false);
      made.emplace_back(block.position(), id);
    }
    const bool wasRemoved = ids_->removed.remove(id);
    if (wasRemoved) ids_->removedOrder.removeOne(id);
    if (seen.contains(id)) std::erase_if(pending_.edits, [&id](const NodeEdit& edit) { return edit.nodeId == id; });
    pending_.edits.push_back({wasRemoved ? NodeEdit::Kind::moved : NodeEdit::Kind::inserted, id, block});
  }
  QList<QString> gone = std::exchange(ids_->gone, {});
  gone.removeIf([this](const QString& id) { return forgotten_.contains(id); });
  forgotten_.clear();
  if (!replay && (!gone.isEmpty() || !made.empty())) record(position, removed, std::move(gone), std::move(made));
  inChange_ = false;
  if (held_ == 0) send();
}

void NodeChangeTracker::record(int position, int removed, QList<QString> gone, Labels made) {
  if (!document_.isUndoRedoEnabled()) return;
  UndoStepJoin::openLastStep(document_);
  QTextCursor cursor(&document_);
  cursor.joinPreviousEditBlock();
  document_.appendUndoItem(new IdStep(ids_, document_, Restore{position, removed, std::move(gone)}, std::move(made)));
  cursor.endEditBlock();
}

void NodeChangeTracker::send() {
  DocumentChange change = std::exchange(pending_, {});
  // A node edited in one change of a hold and removed in a later one is
  // only removed.
  std::erase_if(change.edits, [this](const NodeEdit& edit) {
    return edit.kind == NodeEdit::Kind::contentChanged && ids_->removed.contains(edit.nodeId);
  });
  for (const auto& id : ids_->removedOrder) change.edits.push_back({NodeEdit::Kind::removed, id, {}});
  ids_->removed.clear();
  ids_->removedOrder.clear();
  listener_(change);
}

}  // namespace vellumo
