/*
 * Maps a key press to an intent without keeping any state. Tab and Backtab are answered first,
 * whatever else is held; the letters need a primary modifier.
 */
#include "editor/view/editor_key_table.h"

namespace vellumo {

bool EditorKeyTable::isPrimary(Qt::KeyboardModifiers modifiers) {
  return (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

std::optional<EditorIntent> EditorKeyTable::intentFor(int key, Qt::KeyboardModifiers modifiers) {
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  // Qt reports Shift+Tab as Backtab.
  if (key == Qt::Key_Backtab) return OutdentIntent{};
  if (key == Qt::Key_Tab) return shift ? EditorIntent(OutdentIntent{}) : EditorIntent(IndentIntent{});
  // Plain typing ends here: B alone gives none, while Ctrl+B goes on to the switch.
  if (!isPrimary(modifiers)) return std::nullopt;
  switch (key) {
    case Qt::Key_B: return ToggleMarkIntent{TextMark::bold};
    case Qt::Key_I: return ToggleMarkIntent{TextMark::italic};
    case Qt::Key_U: return ToggleMarkIntent{TextMark::underline};
    // Shift turns undo into redo; Y below is redo with or without it.
    case Qt::Key_Z: return shift ? EditorIntent(RedoIntent{}) : EditorIntent(UndoIntent{});
    case Qt::Key_Y: return RedoIntent{};
    case Qt::Key_C: return CopyIntent{.cut = false};
    case Qt::Key_X: return CopyIntent{.cut = true};
    case Qt::Key_V: return PasteIntent{};
    case Qt::Key_A: return SelectAllIntent{};
    default: return std::nullopt;
  }
}

}  // namespace vellumo
