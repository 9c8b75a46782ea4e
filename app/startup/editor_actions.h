// EditorActions: what the app root's menus and keys do with the page editor
// that has the focus, over the command table that editor puts into the
// root's active-editor slot.
//
// None exists while no editor is in the slot or while its editor takes no
// commands; the editor decides that.
#pragma once

#include <QtCore/QObject>

#include <functional>
#include <optional>
#include <string>

#include "model/blocks/block_type.h"
#include "shell/editor_menu_actions.h"

class QKeyEvent;

namespace vellumo {

// Filled by the page editor: its commands, its state, and the slot for the
// root's key hook, which the editor asks first about every key event.
class PageEditorCommandTable : public QObject {
  Q_OBJECT
 public:
  using KeyHook = std::function<bool(const QKeyEvent&)>;

  virtual bool acceptsCommands() const = 0;
  // The block that holds the caret; none without a caret.
  virtual std::optional<std::string> caretBlockUid() const = 0;
  virtual void send(const EditorMenuIntent& intent) = 0;
  virtual void showHighlightPicker() = 0;
  virtual void showTextColours() = 0;
  virtual void showBlockMenu() = 0;

  void setKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }
  const KeyHook& keyHook() const { return keyHook_; }

 signals:
  // The editor's state changed (menus follow it).
  void changed();

 private:
  KeyHook keyHook_;
};

class EditorActions {
 public:
  // The block types of "turn into" by index, paragraph (0) to code (10).
  static constexpr int kTurnIntoCount = 11;

  // None without a table or when its editor takes no commands. The table
  // must outlive the actions.
  static std::optional<EditorActions> of(PageEditorCommandTable* table);

  void toggleStrike() const;
  void toggleCode() const;
  void pickHighlight() const;
  void pickTextColours() const;
  void blockMenu() const;
  // Any index outside 0..10 does nothing.
  void turnInto(int index) const;
  void moveBlockUp() const;
  void moveBlockDown() const;
  void toggleTodo() const;
  // Both act on the block at the caret, and do nothing without one.
  void duplicateBlock() const;
  void deleteBlock() const;

  static std::optional<BlockType> turnIntoType(int index);

 private:
  explicit EditorActions(PageEditorCommandTable& table) : table_(&table) {}
  void run(EditorCommand command, std::optional<std::string> argument = std::nullopt) const;
  PageEditorCommandTable* table_;
};

}  // namespace vellumo
