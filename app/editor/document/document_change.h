// DocumentChange: what one edit of the page document did to its nodes.
#pragma once

#include <vector>

#include <QString>
#include <QTextBlock>

namespace vellumo {

struct NodeEdit {
  enum class Kind { contentChanged, inserted, removed, moved };
  Kind kind = Kind::contentChanged;
  QString nodeId;
  // The node's block while the notification runs; invalid for a removal.
  QTextBlock block;

  bool isStructural() const { return kind != Kind::contentChanged; }
  friend bool operator==(const NodeEdit& a, const NodeEdit& b) { return a.kind == b.kind && a.nodeId == b.nodeId; }
};

// One notification per editing step. An empty list of edits means "compare
// everything": undo, redo and selection-only notifications carry none.
struct DocumentChange {
  std::vector<NodeEdit> edits;
};

}  // namespace vellumo
