// The scrolling column of the map's side views: no frame, the content as
// wide as the view, no horizontal bar, the kit's thin scrollbar, and the
// background of whatever is below.
#pragma once

class QScrollArea;
class QWidget;

namespace vellumo {

void dressMapScrollArea(QScrollArea& area);

// Puts content in the area and gives its styled labels the colours of the
// theme they now sit under (labels built under a loose widget took the
// default theme, and they only look again when their own parent changes).
void placeMapContent(QScrollArea& area, QWidget* content);
void restyleLabelsUnder(QWidget& root);

}  // namespace vellumo
