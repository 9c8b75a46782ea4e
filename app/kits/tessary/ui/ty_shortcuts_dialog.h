// TyShortcutsDialog: the reference sheet of keyboard shortcuts: a filter
// field over titled groups of rows, each with its key cap.
#pragma once
#include <vector>

#include "kits/tessary/ty_shortcut_groups.h"
#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo::kits {

class TySearchField;

class TyShortcutsDialog final : public TyDialog {
 public:
  TyShortcutsDialog(std::vector<TyShortcutGroup> groups, QWidget* opener);
  static TyShortcutsDialog* open(QWidget* opener, std::vector<TyShortcutGroup> groups);
  TySearchField* filterField() const { return field_; }
  // The row labels shown now, group titles included, in order.
  QStringList shownLines() const { return shown_; }

 private:
  void rebuild();
  std::vector<TyShortcutGroup> groups_;
  TySearchField* field_;
  QWidget* list_;
  QStringList shown_;
};

}  // namespace vellumo::kits
