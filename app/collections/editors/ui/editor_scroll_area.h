// The scroll area of a value editor's list or column: frameless, on the
// popover's own background, scrolling only up and down with the kit's thin
// scrollbar, `body` its resizable content.
#pragma once

class QScrollArea;
class QWidget;

namespace vellumo {

QScrollArea* editorScrollArea(QWidget* body, QWidget* parent);

}  // namespace vellumo
