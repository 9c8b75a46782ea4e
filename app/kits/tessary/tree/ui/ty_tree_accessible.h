// The tree view for assistive technology: the view answers as a tree whose
// children are its visible rows, each a tree item named by the owner's row
// label, with its selected, focused, expandable and expanded states and the
// press and expand-or-collapse actions. Rows are painted, so these row
// interfaces stand in for the widgets they do not have.
#pragma once

namespace vellumo::kits {

// Installs the interface factory once per process; the view calls it.
void ensureTreeAccessibility();

}  // namespace vellumo::kits
