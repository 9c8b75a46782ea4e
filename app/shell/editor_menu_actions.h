// EditorMenuActions: what the menus may do with the page editor that has
// the focus — its state for enabling and check marks, and its commands as
// intents handed to it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/blocks/annotation_color.h"
#include "model/blocks/block_type.h"

namespace vellumo {

class DesktopLayoutController;

// The commands an editor takes from the menus and the shortcuts.
enum class EditorCommand {
  undo,
  redo,
  cut,
  copy,
  paste,
  selectAll,
  toggleBold,
  toggleItalic,
  toggleUnderline,
  toggleStrike,
  toggleCode,
  openHighlightPicker,
  setHighlight,  // argument: a colour name, or none to remove
  openLinkEditor,
  openTurnIntoMenu,
  turnInto,  // argument: a block type's stored name
  indent,
  outdent,
  moveBlockUp,
  moveBlockDown,
  toggleTask,
  duplicateBlock,
  deleteBlock,
  insertDivider,
  insertImage,
  insertFile,
  insertMention,
  insertTodaysDate,
  insertSubpage,
  insertCollection,
};

struct EditorMenuIntent {
  EditorCommand command;
  std::optional<std::string> argument;
  bool operator==(const EditorMenuIntent&) const = default;
};

// What the page screen publishes about its focused editor.
struct FocusedEditor {
  bool takesCommands = false;  // the editor's capabilities allow commands
  bool readOnly = false;
  bool canUndo = false;
  bool canRedo = false;
  bool hasSelection = false;
  std::optional<std::string> blockUid;  // the block at the caret
  std::optional<BlockType> blockType;
  std::optional<AnnotationColor> highlight;  // at the selection
  std::function<void(const EditorMenuIntent&)> send;
};

struct EditorMenuActions {
  bool canEdit = false;   // takes commands and is not read-only
  bool editable = false;  // not read-only
  bool canUndo = false;
  bool canRedo = false;
  bool hasSelection = false;
  std::optional<std::string> blockUid;
  std::optional<BlockType> blockType;
  std::optional<AnnotationColor> highlight;
  std::function<void(const EditorMenuIntent&)> sendIntent;
  // Shows the inspector on its first tab.
  std::function<void()> showInfo;

  // `layout` must outlive the actions.
  static EditorMenuActions build(const FocusedEditor& editor, DesktopLayoutController& layout);
  // Sends one command without an argument.
  void run(EditorCommand command) const {
    if (sendIntent) sendIntent({command, std::nullopt});
  }
};

}  // namespace vellumo
