/*
 * Counts the blocks that carry each id as markers are built and destroyed, and logs the ids of
 * destroyed markers for the tracker.
 */
#include "editor/document/node_ids.h"

#include <utility>

namespace vellumo {

void NodeIds::markerGone(const QString& id) {
  auto it = live.find(id);
  // With two blocks on one id the count falls from 2 to 1 and the id stays live.
  if (it != live.end() && --it.value() <= 0) live.erase(it);
  if (tracker == nullptr) return;
  gone.append(id);
  if (!removed.contains(id)) {
    removed.insert(id);
    removedOrder.append(id);
  }
}

NodeMarker::NodeMarker(std::shared_ptr<NodeIds> ids, QString id, bool fresh)
    : ids_(std::move(ids)), id_(std::move(id)), fresh_(fresh) {
  ++ids_->live[id_];
}

// Members outlive this body, so id_ and ids_ are still valid during the call.
NodeMarker::~NodeMarker() { ids_->markerGone(id_); }

void NodeMarker::label(QTextBlock block, const std::shared_ptr<NodeIds>& ids, const QString& id, bool fresh) {
  if (const NodeMarker* marker = of(block); marker != nullptr && marker->id() == id) return;
  block.setUserData(new NodeMarker(ids, id, fresh));  // deletes the old marker first
}

}  // namespace vellumo
