// EditorKeyTable: the page editor's own keys, before the text field's.
//
// "Primary" is Control or Command (Qt reports Command as Control on macOS;
// Meta is accepted too). Shift is read only for Tab and Z; Alt is never
// read, so Primary+Alt+B still toggles bold.
#pragma once

#include <optional>

#include <QKeyEvent>

#include "editor/engine/editor_intent.h"

namespace vellumo {

struct EditorKeyTable {
  static bool isPrimary(Qt::KeyboardModifiers modifiers);
  // The intent of a key press, or none when the table has no row for it.
  static std::optional<EditorIntent> intentFor(int key, Qt::KeyboardModifiers modifiers);
};

}  // namespace vellumo
