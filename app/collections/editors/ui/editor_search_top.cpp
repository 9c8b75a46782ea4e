/*
 * Helpers for editors made of a search field above a list of rows: one builds the top, one empties
 * the list, one scrolls to a row. The header and the field belong to `owner`, and the returned
 * struct just points to them.
 */
#include "collections/editors/ui/editor_search_top.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "collections/editors/ui/editor_header.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {

EditorSearchTop addEditorSearchTop(QVBoxLayout* column, QWidget* owner, const QString& title, const QString& subtitle,
                                   const QString& placeholder, EditorKeyActions keys) {
  EditorSearchTop top;
  top.header = new EditorHeader(title, subtitle, owner);
  top.header->setContentsMargins(12, 0, 12, 0);
  column->addWidget(top.header);
  column->addSpacing(8);
  top.search = new kits::TySearchField(placeholder, owner);
  top.search->setObjectName(QStringLiteral("value-editor-search"));
  top.search->setSemanticLabel(title);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(12, 0, 12, 0);
  searchRow->addWidget(top.search);
  column->addLayout(searchRow);
  column->addSpacing(4);
  EditorKeyHandler::wrap(top.search->editor(), std::move(keys));
  // Enter is the key handler's; the field's own submit does nothing more.
  top.search->setOnSubmitted([](const QString&) {});
  // Focus given to the whole editor goes to the text input, so typing can start at once.
  owner->setFocusProxy(top.search->editor());
  return top;
}

// Rows leave the view now but are deleted later, because a row may still be handling the event
// that led here. takeAt() hands over the layout item, which is deleted separately from its widget.
void clearEditorRows(QVBoxLayout* rows) {
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
}

void showEditorRowSoon(QScrollArea* scroll, QWidget* row) {
  // Waits for the event loop, so that a row just added can be laid out first. If the scroll area
  // is gone by then the call is dropped, and the QPointer covers a row deleted meanwhile.
  QTimer::singleShot(0, scroll, [scroll, row = QPointer<QWidget>(row)] {
    if (row) scroll->ensureWidgetVisible(row, 0, 0);
  });
}

}  // namespace vellumo
