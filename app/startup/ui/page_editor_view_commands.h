// PageEditorViewCommands: a page editor view's command table — what the
// menus and the root's keys may do with that editor and what they read of
// it (undo, selection, the block at the caret, its type and highlight).
//
// It belongs to the view (a child object) and goes with it; `changed` is
// emitted whenever the editor's format state moves, so menus follow the
// caret and the undo history at once. The key hook the app root sets is
// asked about every key the view gets before the view handles it.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>

#include "editor/engine/change_stream.h"
#include "editor/engine/editor_format_state.h"
#include "startup/editor_actions.h"

namespace vellumo {

class PageEditorView;

class PageEditorViewCommands final : public PageEditorCommandTable {
  Q_OBJECT

 public:
  // The view's own table, made on first need.
  static PageEditorViewCommands& of(PageEditorView& view);

  bool acceptsCommands() const override;
  std::optional<std::string> caretBlockUid() const override;
  void send(const EditorMenuIntent& intent) override;
  void showHighlightPicker() override;
  void showTextColours() override;
  void showBlockMenu() override;

  // What the workspace's menus read; its `send` reaches this editor while
  // the editor exists.
  FocusedEditor describe();
  PageEditorView* view() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit PageEditorViewCommands(PageEditorView& view);

  // Held as a plain object and cast each time it is read: once the view's
  // own destructor has run (its children, this table among them, go later,
  // while the rest of the widget is torn down) the cast gives null, where a
  // pointer of the view's type would point at what is no longer one.
  QPointer<QObject> view_;
  ChangeStream<EditorFormatState>::Subscription formatWatch_;
};

}  // namespace vellumo
