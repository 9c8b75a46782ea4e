#include "editor/document/node_change_tracker.h"

#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCursor>
#include <QUuid>

#include <utility>

#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"

namespace vellumo {

struct NodeChangeTracker::Shared {
  NodeChangeTracker* tracker = nullptr;  // null once the tracker is gone
  QSet<QString> removed;                 // ids whose marker died since the last notification
  QList<QString> removedOrder;

  void markerGone(const QString& id) {
    if (tracker == nullptr) return;
    auto it = tracker->live_.find(id);
    if (it != tracker->live_.end() && --it.value() <= 0) tracker->live_.erase(it);
    if (!removed.contains(id)) {
      removed.insert(id);
      removedOrder.append(id);
    }
  }
};

namespace {

class Marker final : public QTextBlockUserData {
 public:
  Marker(std::shared_ptr<NodeChangeTracker::Shared> shared, QString id) : shared_(std::move(shared)), id_(std::move(id)) {}
  ~Marker() override { shared_->markerGone(id_); }
  const QString& id() const { return id_; }

 private:
  std::shared_ptr<NodeChangeTracker::Shared> shared_;
  QString id_;
};

}  // namespace

NodeChangeTracker::NodeChangeTracker(QTextDocument& document, Listener listener)
    : document_(document), listener_(std::move(listener)), shared_(std::make_shared<Shared>()) {
  shared_->tracker = this;
  document_.documentLayout();  // Qt reports contentsChange only once a layout exists
  markAll();
  connection_ = QObject::connect(&document_, &QTextDocument::contentsChange,
                                 [this](int position, int removed, int added) { onContentsChange(position, removed, added); });
}

NodeChangeTracker::~NodeChangeTracker() {
  QObject::disconnect(connection_);
  shared_->tracker = nullptr;
}

QString NodeChangeTracker::freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void NodeChangeTracker::mark(QTextBlock block, const QString& id) {
  block.setUserData(new Marker(shared_, id));  // deletes an old marker first
  ++live_[id];
}

void NodeChangeTracker::markAll() {
  markFrom(document_.begin());
  shared_->removed.clear();
  shared_->removedOrder.clear();
}

void NodeChangeTracker::markFrom(QTextBlock from) {
  for (QTextBlock block = from; block.isValid(); block = block.next()) {
    if (auto* marker = static_cast<Marker*>(block.userData()); marker && marker->id() == DocumentNodes::idOf(block)) {
      continue;
    }
    mark(block, DocumentNodes::idOf(block));
  }
}

void NodeChangeTracker::onContentsChange(int position, int /*removed*/, int added) {
  if (inChange_) return;
  inChange_ = true;
  // An id seen in an earlier change of the same hold keeps its first edit,
  // unless it comes back as a new block (it was removed meanwhile).
  QSet<QString> seen;
  for (const auto& edit : pending_.edits) seen.insert(edit.nodeId);
  const QTextBlock first = document_.findBlock(position);
  const QTextBlock last = document_.findBlock(position + added);
  QTextBlock end = last.isValid() ? last.next() : document_.end();
  for (QTextBlock block = first.isValid() ? first : document_.begin(); block.isValid() && block != end;
       block = block.next()) {
    auto* marker = static_cast<Marker*>(block.userData());
    QString id = DocumentNodes::idOf(block);
    if (marker != nullptr && marker->id() == id) {
      if (!seen.contains(id)) pending_.edits.push_back({NodeEdit::Kind::contentChanged, id, block});
      continue;
    }
    if (marker != nullptr) {
      // The block now holds another node (replaced under a new id): the old
      // node counts as removed, this one as new. The marker's end says so.
      block.setUserData(nullptr);
    }
    if (id.isEmpty() || live_.contains(id)) {
      // A copy of a live node (a split or a paste): the later one gets a
      // fresh id within the same undo step. A block without any node data
      // (the text field made it on its own) becomes a plain paragraph, with
      // the format a loaded one has.
      id = freshId();
      QTextCursor cursor(block);
      QTextBlockFormat format = block.blockFormat();
      if (format.hasProperty(NodeFormat::kKind) || format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        format.setProperty(NodeFormat::kId, id);
      } else {
        format = DocumentNodes::formatOf(BlockNodeFactory::emptyParagraph(id, 0));
      }
      cursor.joinPreviousEditBlock();
      cursor.setBlockFormat(format);
      cursor.endEditBlock();
    }
    const bool wasRemoved = shared_->removed.remove(id);
    if (wasRemoved) shared_->removedOrder.removeOne(id);
    if (seen.contains(id)) std::erase_if(pending_.edits, [&id](const NodeEdit& edit) { return edit.nodeId == id; });
    pending_.edits.push_back({wasRemoved ? NodeEdit::Kind::moved : NodeEdit::Kind::inserted, id, block});
    mark(block, id);
  }
  inChange_ = false;
  if (held_ == 0) send();
}

void NodeChangeTracker::send() {
  DocumentChange change = std::exchange(pending_, {});
  // A node edited in one change of a hold and removed in a later one is
  // only removed.
  std::erase_if(change.edits, [this](const NodeEdit& edit) {
    return edit.kind == NodeEdit::Kind::contentChanged && shared_->removed.contains(edit.nodeId);
  });
  for (const auto& id : shared_->removedOrder) change.edits.push_back({NodeEdit::Kind::removed, id, {}});
  shared_->removed.clear();
  shared_->removedOrder.clear();
  listener_(change);
}

}  // namespace vellumo
