#include "graph/ui/map_scroll_area.h"

#include <QScrollArea>

#include "kits/tessary/ui/ty_scrollbar.h"

namespace vellumo {

void dressMapScrollArea(QScrollArea& area) {
  area.setFrameShape(QFrame::NoFrame);
  area.setWidgetResizable(true);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.viewport()->setAutoFillBackground(false);
  area.setAutoFillBackground(false);
  kits::TyScrollbar::decorate(&area);
}

}  // namespace vellumo
