// The keyboard shortcuts dialog of the workspace: the desktop kit's
// shortcuts sheet, modal over the workspace, listing every section of the
// workspace's combinations with this platform's labels.
#pragma once

#include <QtWidgets/QWidget>

#include "shell/shell_texts.h"

namespace vellumo {

namespace kits {
class TyShortcutsDialog;
}

namespace WorkspaceShell {
kits::TyShortcutsDialog* showShortcuts(QWidget* opener, const ShellTexts& texts);
}

}  // namespace vellumo
