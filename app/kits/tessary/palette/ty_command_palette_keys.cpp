/*
 * Maps one key event to a palette action in two passes: arrows first, so a held arrow keeps
 * moving, then the keys that ignore auto-repeat. The result depends on the argument alone.
 */
#include "kits/tessary/palette/ty_command_palette_keys.h"

#include "kits/tessary/ty_keys.h"

namespace vellumo::kits {

TyPaletteKeyAction paletteKeyAction(const TyPaletteKey& k) {
  if (k.composing) return TyPaletteKeyAction::none;
  const bool shift = k.modifiers & Qt::ShiftModifier;
  switch (k.key) {
    case Qt::Key_Down:
      // Shift+arrow is left to the query field, where it extends the text selection.
      return shift ? TyPaletteKeyAction::none : TyPaletteKeyAction::highlightNext;
    case Qt::Key_Up:
      return shift ? TyPaletteKeyAction::none : TyPaletteKeyAction::highlightPrevious;
    default:
      break;
  }
  // The rest act on key-down only.
  if (k.repeat) return TyPaletteKeyAction::none;
  switch (k.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Keys::isPrimary(k.modifiers, k.applePlatform) ? TyPaletteKeyAction::chooseAlternate
                                                            : TyPaletteKeyAction::choose;
    case Qt::Key_Escape:
      return TyPaletteKeyAction::close;
    case Qt::Key_Menu:
      return TyPaletteKeyAction::openMenu;
    case Qt::Key_F10:
      // F10 counts only with Shift, as the other keyboard way to the menu.
      return shift ? TyPaletteKeyAction::openMenu : TyPaletteKeyAction::none;
    default:
      return TyPaletteKeyAction::none;
  }
}

}  // namespace vellumo::kits
