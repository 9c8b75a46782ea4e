// What the option and relation editors share around their rows: the top of
// the editor (the header, then the search field 12 points in from the sides,
// its keys running the editor's actions), emptying the rows as the search
// narrows them, and bringing a highlighted row into view.
#pragma once

#include <QtCore/QString>

#include "collections/editors/ui/editor_key_handler.h"

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vellumo {

namespace kits {
class TySearchField;
}  // namespace kits

class EditorHeader;

struct EditorSearchTop {
  EditorHeader* header = nullptr;
  kits::TySearchField* search = nullptr;
};

// Adds the header and the search field of `owner` to `column`; the field is
// labelled with the title and takes the focus for the owner.
EditorSearchTop addEditorSearchTop(QVBoxLayout* column, QWidget* owner, const QString& title, const QString& subtitle,
                                   const QString& placeholder, EditorKeyActions keys);

// Takes every row out of `rows`. A row may be the one whose click rebuilds
// the list: it leaves the list at once and goes when its click is over.
void clearEditorRows(QVBoxLayout* rows);

// Scrolls `row` into view after the next frame, once the list has laid it
// out (nothing when it is gone by then).
void showEditorRowSoon(QScrollArea* scroll, QWidget* row);

}  // namespace vellumo
