/*
 * Copies the focused editor's state into a snapshot for the menus, so a later change in the editor
 * needs another build.
 */
#include "shell/editor_menu_actions.h"

#include "shell/desktop_layout_controller.h"

namespace vellumo {

EditorMenuActions EditorMenuActions::build(const FocusedEditor& editor, DesktopLayoutController& layout) {
  EditorMenuActions actions;
  actions.editable = !editor.readOnly;
  // A writable editor that takes no commands is editable, yet canEdit stays false.
  actions.canEdit = editor.takesCommands && !editor.readOnly;
  actions.canUndo = editor.canUndo;
  actions.canRedo = editor.canRedo;
  actions.hasSelection = editor.hasSelection;
  actions.blockUid = editor.blockUid;
  actions.blockType = editor.blockType;
  actions.highlight = editor.highlight;
  actions.sendIntent = editor.send;
  actions.showInfo = [&layout] { layout.showInspectorTab(0); };
  return actions;
}

}  // namespace vellumo
