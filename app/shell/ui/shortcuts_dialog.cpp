/*
 * Turns the given texts into shortcut sections, opens the kit's dialog with them and gives it a
 * fixed object name before returning it.
 */
#include "shell/ui/shortcuts_dialog.h"

#include "kits/tessary/ui/ty_shortcuts_dialog.h"
#include "shell/workspace_menu_bar.h"

namespace vellumo::WorkspaceShell {

kits::TyShortcutsDialog* showShortcuts(QWidget* opener, const ShellTexts& texts) {
  kits::TyShortcutsDialog* dialog = kits::TyShortcutsDialog::open(opener, shortcutSections(texts));
  dialog->setObjectName(QStringLiteral("keyboard-shortcuts-dialog"));
  return dialog;
}

}  // namespace vellumo::WorkspaceShell
