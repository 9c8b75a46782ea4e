// BlockOptionsMenu: the rows of the menu a click on a block's handle opens.
//
// For a text block first "Turn Into…"; for a callout its colour (None and
// the seven annotation colours, the stored one checked); for a code block
// its language (No language and 21 languages, stored in lower case) and
// "Wrap lines"; then for every block Move up, Move down, Duplicate (not for
// a block holding a stored file) and Delete. Each row sends its intents to
// the controller, one undoable step each.
#pragma once

#include <vector>

#include <QString>

#include "model/blocks/block.h"
#include "editor/ui/page_editor_config.h"
#include "kits/tessary/ty_menu_entry.h"

namespace vellumo {

class EditorController;

struct BlockOptionsMenu {
  // The language names of the code submenu, in menu order.
  static const std::vector<QString>& codeLanguages();
  // Borrows `controller`, which must outlive the rows' actions.
  static std::vector<kits::TyMenuEntry> items(const PageEditorTexts& texts, const Block& draft,
                                              EditorController& controller);
};

}  // namespace vellumo
