// What a key pressed in a value editor's input means: commit, a line break,
// confirm with the platform modifier, cancel, or moving a highlight. While
// an input method is composing, Enter and Escape belong to it.
#pragma once

namespace vellumo {

enum class EditorKey { none, enter, shiftEnter, modEnter, escape, up, down };

enum class EditorKeyName { other, enter, escape, up, down };

struct EditorKeyPress {
  EditorKeyName key = EditorKeyName::other;
  bool repeat = false;
  bool composing = false;
  bool shift = false;
  // Command on Apple platforms, Control elsewhere.
  bool platformModifier = false;
};

// A held Enter commits once; held arrows keep moving.
EditorKey editorKeyFor(const EditorKeyPress& press);

}  // namespace vellumo
