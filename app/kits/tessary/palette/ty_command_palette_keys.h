// The command palette's key table, seen on the query field before the
// field's own editing keys. Only key-down and key-repeat events count, and
// nothing is handled while an input method is composing.
#pragma once
#include <Qt>

namespace vellumo::kits {

enum class TyPaletteKeyAction { none, highlightNext, highlightPrevious, choose, chooseAlternate, close, openMenu };

struct TyPaletteKey {
  int key = 0;
  bool repeat = false;  // an auto-repeat of a held key
  Qt::KeyboardModifiers modifiers;
  bool composing = false;  // the field has an active composition
  bool applePlatform = false;
};

// none: not handled, the field gets the key.
TyPaletteKeyAction paletteKeyAction(const TyPaletteKey& key);

}  // namespace vellumo::kits
