// EditorSettings: the editor's options the user sets.
#pragma once

namespace vellumo {

enum class EditorTextSize { small, normal, large };
enum class TodoBoxSize { small, medium, large };

struct EditorSettings {
  EditorTextSize textSize = EditorTextSize::normal;
  bool markdownShortcuts = true;
  bool restoreReadingPosition = true;
  TodoBoxSize todoBoxSize = TodoBoxSize::large;
  bool operator==(const EditorSettings&) const = default;
};

}  // namespace vellumo
