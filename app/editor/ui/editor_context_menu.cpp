/*
 * Reads the controller's format state once and turns it into menu rows, so the enabled flags hold
 * for the moment of the call and the menu has to be built anew for each opening.
 */
#include "editor/ui/editor_context_menu.h"

#include "editor/engine/editor_controller.h"
#include "kits/tessary/ty_shortcut.h"

namespace vellumo {

std::vector<kits::TyMenuEntry> EditorContextMenu::items(const EditorMenuTexts& texts, EditorController& controller,
                                                        bool readOnly) {
  using kits::TyEditShortcuts;
  const EditorFormatState& state = controller.formatState();
  EditorController* target = &controller;
  // The intent is copied into the action, which runs after items() has returned; only the
  // controller is kept by address.
  const auto row = [target](const QString& label, EditorIntent intent, kits::TyShortcut keys, bool enabled) {
    return kits::TyMenuItem{.label = label,
                            .onSelected = [target, intent] { target->handleIntent(intent); },
                            .shortcut = std::move(keys),
                            .enabled = enabled};
  };
  // Returning early keeps every row that could change the page out of a read-only menu.
  if (readOnly) {
    return {row(texts.copy, CopyIntent{.cut = false}, TyEditShortcuts::copy(), state.hasRange),
            row(texts.selectAll, SelectAllIntent{}, TyEditShortcuts::selectAll(), true)};
  }
  // Cut and Copy are one intent told apart by its flag, and both need a selection. Paste stays
  // enabled because the clipboard is not looked at here.
  return {row(texts.undo, UndoIntent{}, TyEditShortcuts::undo(), state.canUndo),
          row(texts.redo, RedoIntent{}, TyEditShortcuts::redo(), state.canRedo),
          kits::TyMenuDivider{},
          row(texts.cut, CopyIntent{.cut = true}, TyEditShortcuts::cut(), state.hasRange),
          row(texts.copy, CopyIntent{.cut = false}, TyEditShortcuts::copy(), state.hasRange),
          row(texts.paste, PasteIntent{}, TyEditShortcuts::paste(), true),
          kits::TyMenuDivider{},
          row(texts.selectAll, SelectAllIntent{}, TyEditShortcuts::selectAll(), true)};
}

}  // namespace vellumo
