// The scrolling column of the map's side views: no frame, the content as
// wide as the view, no horizontal bar, the kit's thin scrollbar, and the
// background of whatever is below.
#pragma once

class QScrollArea;

namespace vellumo {

void dressMapScrollArea(QScrollArea& area);

}  // namespace vellumo
