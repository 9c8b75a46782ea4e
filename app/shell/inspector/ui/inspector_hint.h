// addInspectorHint: the text an empty inspector list shows instead of rows,
// in the 12-point secondary style, inset by `inset` all round.
#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace vellumo {

// Fills `column` (the list's own layout, of `list`) with the hint keyed `key`.
void addInspectorHint(QVBoxLayout* column, QWidget* list, const QString& text, const QString& key, int inset);

}  // namespace vellumo
