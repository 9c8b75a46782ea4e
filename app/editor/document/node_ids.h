// NodeIds: which node each block of one document holds.
//
// A node's id is not part of its block format: blocks of the same look then
// share one format, which keeps a long page's layout and every edit from
// touching a format of its own per block. Each block carries its id in a
// NodeMarker (its QTextBlockUserData) instead. Qt deletes the marker with the
// block and never copies it: a block split off by Enter, pasted, or brought
// back by undo has none, and NodeChangeTracker gives it its id.
#pragma once

#include <memory>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTextBlock>
#include <QTextBlockUserData>

namespace vellumo {

class NodeChangeTracker;

struct NodeIds {
  QHash<QString, int> live;  // id -> number of blocks carrying it
  // Set while a tracker reports this document's changes.
  NodeChangeTracker* tracker = nullptr;
  // Ids whose block went since the last notification, in the order they went.
  QSet<QString> removed;
  QList<QString> removedOrder;
  // Ids whose block went since the last change Qt reported.
  QList<QString> gone;

  void markerGone(const QString& id);
};

class NodeMarker final : public QTextBlockUserData {
 public:
  // `fresh`: an edit just made the block, and the next change reports it.
  NodeMarker(std::shared_ptr<NodeIds> ids, QString id, bool fresh);
  ~NodeMarker() override;
  NodeMarker(const NodeMarker&) = delete;
  NodeMarker& operator=(const NodeMarker&) = delete;

  const QString& id() const { return id_; }
  bool fresh() const { return fresh_; }
  void reported() { fresh_ = false; }

  static NodeMarker* of(const QTextBlock& block) { return static_cast<NodeMarker*>(block.userData()); }
  // Gives `block` the id: a marker with another id is replaced (its id counts
  // as gone), one with the same id is kept as it is.
  static void label(QTextBlock block, const std::shared_ptr<NodeIds>& ids, const QString& id, bool fresh);

 private:
  std::shared_ptr<NodeIds> ids_;
  QString id_;
  bool fresh_;
};

}  // namespace vellumo
