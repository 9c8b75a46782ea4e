/*
 * Chooses an action from the key first and then from its flags, keeping no state between presses.
 */
#include "collections/editors/editor_key_rules.h"

namespace vellumo {

EditorKey editorKeyFor(const EditorKeyPress& press) {
  switch (press.key) {
    case EditorKeyName::enter:
      if (press.composing || press.repeat) return EditorKey::none;
      // Tested before Shift, so Enter with both held gives modEnter.
      if (press.platformModifier) return EditorKey::modEnter;
      return press.shift ? EditorKey::shiftEnter : EditorKey::enter;
    case EditorKeyName::escape:
      return press.composing ? EditorKey::none : EditorKey::escape;
    case EditorKeyName::up:
      return EditorKey::up;
    case EditorKeyName::down:
      return EditorKey::down;
    case EditorKeyName::other:
      break;
  }
  return EditorKey::none;
}

}  // namespace vellumo
