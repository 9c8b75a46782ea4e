/*
 * Turns menu and key choices into calls on the focused editor's command table. The table is asked
 * whether it takes commands once, in of(), and the resulting object then holds a bare pointer to
 * it. Plain commands go through run() to the table's send(), while the pickers and the block menu
 * call the table directly.
 */
#include "startup/editor_actions.h"

#include <array>

namespace vellumo {

std::optional<EditorActions> EditorActions::of(PageEditorCommandTable* table) {
  if (!table || !table->acceptsCommands()) return std::nullopt;
  return EditorActions(*table);
}

std::optional<BlockType> EditorActions::turnIntoType(int index) {
  static constexpr std::array<BlockType::Value, kTurnIntoCount> kTypes{
      BlockType::paragraph, BlockType::heading1, BlockType::heading2, BlockType::heading3,
      BlockType::bulleted,  BlockType::numbered, BlockType::todo,     BlockType::toggle,
      BlockType::quote,     BlockType::callout,  BlockType::code};
  // Must come before the cast: -1 as a size_t would be a huge index. 10 still gives code, 11 gives
  // none.
  if (index < 0 || index >= kTurnIntoCount) return std::nullopt;
  return BlockType(kTypes[std::size_t(index)]);
}

void EditorActions::run(EditorCommand command, std::optional<std::string> argument) const {
  table_->send({command, std::move(argument)});
}

void EditorActions::toggleStrike() const { run(EditorCommand::toggleStrike); }
void EditorActions::toggleCode() const { run(EditorCommand::toggleCode); }
void EditorActions::pickHighlight() const { table_->showHighlightPicker(); }
void EditorActions::pickTextColours() const { table_->showTextColours(); }
void EditorActions::blockMenu() const { table_->showBlockMenu(); }

void EditorActions::turnInto(int index) const {
  if (const auto type = turnIntoType(index)) run(EditorCommand::turnInto, std::string(type->name()));
}

void EditorActions::moveBlockUp() const { run(EditorCommand::moveBlockUp); }
void EditorActions::moveBlockDown() const { run(EditorCommand::moveBlockDown); }
void EditorActions::toggleTodo() const { run(EditorCommand::toggleTask); }

void EditorActions::duplicateBlock() const {
  // Only the presence of a caret block is tested; its uid does not travel with the command.
  if (table_->caretBlockUid()) run(EditorCommand::duplicateBlock);
}

void EditorActions::deleteBlock() const {
  if (table_->caretBlockUid()) run(EditorCommand::deleteBlock);
}

}  // namespace vellumo
