/*
 * Dresses a scroll area, then puts content into it. The label pass comes after setWidget, because
 * a label takes its colours from the place it has in the widget tree.
 */
#include "graph/ui/map_scroll_area.h"

#include <QLabel>
#include <QScrollArea>

#include "kits/tessary/ui/ty_scrollbar.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

void dressMapScrollArea(QScrollArea& area) {
  area.setFrameShape(QFrame::NoFrame);
  area.setWidgetResizable(true);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.viewport()->setAutoFillBackground(false);
  area.setAutoFillBackground(false);
  kits::TyScrollbar::decorate(&area);
}

void placeMapContent(QScrollArea& area, QWidget* content) {
  area.setWidget(content);
  restyleLabelsUnder(*content);
}

void restyleLabelsUnder(QWidget& root) {
  for (QLabel* label : root.findChildren<QLabel*>()) {
    // Plain QLabels fail the cast and keep their look.
    if (auto* styled = dynamic_cast<StyledLabel*>(label)) styled->restyle();
  }
}

}  // namespace vellumo
