// EditorSettings: the editor's options the user sets.
#pragma once

namespace vellumo {

enum class EditorTextSize { small, normal, large };
enum class TodoBoxSize { small, medium, large };

// The factor on every font size of the page editor.
inline double editorTextScale(EditorTextSize size) {
  switch (size) {
    case EditorTextSize::small: return 0.875;
    case EditorTextSize::normal: return 1.0;
    case EditorTextSize::large: return 1.125;
  }
  return 1.0;
}

struct EditorSettings {
  EditorTextSize textSize = EditorTextSize::normal;
  bool markdownShortcuts = true;
  bool restoreReadingPosition = true;
  TodoBoxSize todoBoxSize = TodoBoxSize::large;
  bool operator==(const EditorSettings&) const = default;
};

}  // namespace vellumo
