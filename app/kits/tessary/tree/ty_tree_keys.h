// The tree view's keyboard table, for key-down and key-repeat events on the
// focused row, and the scroll target that brings a row into view.
#pragma once
#include <Qt>

#include "kits/tessary/tree/ty_tree_rows.h"

namespace vellumo::kits {

struct TyTreeKey {
  int key = 0;
  bool repeat = false;
  bool alt = false, meta = false, control = false, shift = false;
  bool primary = false;  // the platform's primary modifier
};

struct TyTreeKeyEffect {
  enum Kind {
    ignored,    // passed on
    consumed,   // nothing else happens
    moveFocus,  // to `index`
    expand,
    collapse,
    activate,
    secondaryActivate,
    contextMenu,
  };
  Kind kind = ignored;
  int index = -1;
  friend bool operator==(const TyTreeKeyEffect&, const TyTreeKeyEffect&) = default;
};

// `current` is the index of the row the key acts on.
TyTreeKeyEffect treeKeyEffect(const TyTreeRows& rows, int current, const TyTreeKey& key);

// The scroll offset that shows row `index` of a segment that starts
// `segmentTop` into its scroll view: the least movement, clamped.
double treeScrollTarget(double segmentTop, int index, double rowHeight, double offset, double viewport,
                        double minOffset, double maxOffset);

}  // namespace vellumo::kits
