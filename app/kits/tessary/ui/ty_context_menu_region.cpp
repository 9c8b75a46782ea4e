#include "kits/tessary/ui/ty_context_menu_region.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include "kits/tessary/ty_interaction.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_interactive.h"

namespace vellumo::kits {

TyContextMenuRegion::TyContextMenuRegion(QWidget* parent) : QWidget(parent) {}

void TyContextMenuRegion::openAt(QPoint globalPos) {
  if (items_.empty()) return;
  TyContextMenu::show(this, items_, globalPos);
}

void TyContextMenuRegion::mousePressEvent(QMouseEvent* e) {
  // Reaches the region only when no inner control took the press, so an
  // inner control's own menu wins.
  const TyPointerDown d = TyInteractive::pointerDownOf(e);
  if (isContextClick(TyPlatform::isApple(this), d)) {
    openAt(e->globalPosition().toPoint());
    e->accept();
    return;
  }
  e->ignore();
}

bool TyContextMenuRegion::event(QEvent* e) {
  // Keys pressed on a control inside travel up here when it ignores them.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool menuKey = (k->key() == Qt::Key_Menu && k->modifiers() == Qt::NoModifier) ||
                         (k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier);
    if (menuKey) {
      if (!size().isEmpty()) openAt(mapToGlobal(rect().center()));
      return true;
    }
  }
  return QWidget::event(e);
}

}  // namespace vellumo::kits
