// FocusedPageEditor: which page editor of a workspace the menus and keys
// act on — the one that last took the keyboard focus inside the
// workspace, for as long as it is shown.
//
// Opening a menu or a dialog moves the focus away from the editor without
// ending its turn: only a focus that lands on another widget of the
// workspace (a field, a list, the tree), outside the menu bar, lets go of
// it. `changed` runs when the followed editor changes and when its state
// changes in a way the menus show (undo, selection, caret block, type,
// highlight, mode).
//
// UI thread only.
#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "shell/editor_menu_actions.h"

namespace vellumo {

class PageEditorViewCommands;

class FocusedPageEditor final : public QObject {
 public:
  // Follows the focus within `workspace`; `keepsEditor` tells the widgets
  // of the workspace whose focus leaves the editor in place (the menu bar).
  FocusedPageEditor(QWidget& workspace, std::function<bool(const QWidget*)> keepsEditor,
                    std::function<void()> changed);
  ~FocusedPageEditor() override;

  // None while no shown page editor of the workspace has the turn.
  std::optional<FocusedEditor> current() const;
  // The command table of that editor, or null.
  PageEditorViewCommands* table() const;

 private:
  void follow(QWidget* now);
  void setEditor(PageEditorViewCommands* editor);
  void editorChanged();

  QPointer<QWidget> workspace_;
  std::function<bool(const QWidget*)> keepsEditor_;
  std::function<void()> changed_;
  QPointer<PageEditorViewCommands> editor_;
  QMetaObject::Connection editorChanged_;
  QMetaObject::Connection editorGone_;
  // What the menus showed last, to skip rebuilding them on every key.
  std::optional<FocusedEditor> shown_;
};

}  // namespace vellumo
