// Shared parts of the page editor view tests: a view shown with focus over
// a loaded controller, and the caret put at a block offset.
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>

#include "editor/ui/page_editor_view.h"

namespace vellumo::testing {

inline std::unique_ptr<PageEditorView> shownView(EditorController& controller, PageEditorConfig config = {},
                                                 PageEditorCallbacks callbacks = {}) {
  auto view = std::make_unique<PageEditorView>(controller, config, std::move(callbacks));
  view->resize(700, 500);
  view->show();
  view->setFocus();
  QCoreApplication::processEvents();
  return view;
}

inline void placeCaretIn(QTextEdit& edit, const QTextBlock& block, int offset) {
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + offset);
  edit.setTextCursor(cursor);
}

}  // namespace vellumo::testing
