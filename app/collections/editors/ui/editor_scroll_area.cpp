/*
 * Wraps `body` in a scroll area that resizes it with the viewport and owns it from then on, so the
 * caller must not delete it separately.
 */
#include "collections/editors/ui/editor_scroll_area.h"

#include <QtWidgets/QScrollArea>

#include "kits/tessary/ui/ty_scrollbar.h"

namespace vellumo {

QScrollArea* editorScrollArea(QWidget* body, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  body->setAutoFillBackground(false);
  scroll->setWidget(body);
  kits::TyScrollbar::decorate(scroll);
  return scroll;
}

}  // namespace vellumo
