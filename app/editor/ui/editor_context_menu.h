// EditorContextMenu: the rows a right click (or the menu key, or
// Shift+F10) on a page's text opens in the kit's context menu.
//
// Undo and Redo, Cut, Copy and Paste, Select All, with the Edit menu's keys
// shown beside them; a page that is only read offers Copy and Select All.
// Rows that have nothing to act on (no selection to cut, nothing to undo)
// are shown disabled. Each row sends its intent to the controller.
#pragma once

#include <vector>

#include "editor/ui/page_editor_config.h"
#include "kits/tessary/ty_menu_entry.h"

namespace vellumo {

class EditorController;

struct EditorContextMenu {
  // Borrows `controller`, which must outlive the rows' actions.
  static std::vector<kits::TyMenuEntry> items(const EditorMenuTexts& texts, EditorController& controller,
                                              bool readOnly);
};

}  // namespace vellumo
