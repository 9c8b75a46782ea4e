#include "shell/ui/shortcuts_dialog.h"

#include "kits/tessary/ui/ty_shortcuts_dialog.h"
#include "shell/workspace_menu_bar.h"

namespace vellumo::WorkspaceShell {

kits::TyShortcutsDialog* showShortcuts(QWidget* opener, const ShellTexts& texts) {
  return kits::TyShortcutsDialog::open(opener, shortcutSections(texts));
}

}  // namespace vellumo::WorkspaceShell
