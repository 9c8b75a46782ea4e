/*
 * Opens context menus as popups and closes them on a press outside. Both ways of opening first
 * make sure the application-wide event filter is installed and ask TyMenuDismissal whether the
 * opener is refused; then they build, track and open a popup. The filter reports presses and
 * releases to TyMenuDismissal and closes tracked popups.
 */
#include "kits/tessary/ui/ty_context_menu.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "kits/tessary/ty_menu_dismissal.h"
#include "kits/tessary/ui/ty_menu_popup.h"

namespace vellumo::kits {
namespace {

// Weak pointers, so a popup destroyed elsewhere leaves a null entry, which readers must check for.
std::vector<QPointer<TyMenuPopup>>& roots() {
  static std::vector<QPointer<TyMenuPopup>> all;
  return all;
}

// Counts pointer-downs once each (the toolkit hands one press to several
// receivers while it propagates) and closes open menus on a press outside
// them. Never consumes the event.
class InputRoute final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
      return false;
    auto* e = static_cast<QMouseEvent*>(event);
    // Copies of one press share type, time, position and button, so they match last_ and are
    // skipped. The release differs in type and still counts.
    const auto key = std::make_tuple(int(type), e->timestamp(), e->globalPosition().toPoint(), int(e->button()));
    if (key == last_) return false;
    last_ = key;
    if (type == QEvent::MouseButtonRelease) {
      TyMenuDismissal::instance().pointerUp();
      return false;
    }
    const QPoint at = e->globalPosition().toPoint();
    TyMenuDismissal::instance().pointerDown(e->globalPosition(), e->buttons() == Qt::LeftButton);
    // Iterates over a copy, since closing a menu may lead to another being tracked, which changes
    // the list.
    const auto open = roots();
    for (const auto& m : open)
      if (m && !m->isClosed() && !m->containsGlobal(at)) m->closeMenu();
    return false;
  }

 private:
  std::tuple<int, quint64, QPoint, int> last_{-1, 0, {}, 0};
};

// Drops closed and destroyed popups first, so the list does not grow with every menu opened.
void track(TyMenuPopup* popup) {
  std::erase_if(roots(), [](const QPointer<TyMenuPopup>& p) { return p.isNull() || p->isClosed(); });
  roots().push_back(popup);
}

}  // namespace

void TyContextMenu::ensureInputRoute() {
  static InputRoute* route = nullptr;
  // Before the application object exists nothing is installed, and route stays null so that a
  // later call tries again.
  if (route || !qApp) return;
  route = new InputRoute;
  route->setParent(qApp);
  qApp->installEventFilter(route);
}

TyMenuPopup* TyContextMenu::show(QWidget* opener, const std::vector<TyMenuEntry>& entries, QPoint globalPos,
                                 std::function<void()> onClosed) {
  ensureInputRoute();
  if (TyMenuDismissal::instance().refuses(opener)) return nullptr;
  auto* popup = new TyMenuPopup(opener, entries);
  popup->setOnClosed(std::move(onClosed));
  // The popup is anchored in window coordinates, here to an empty rectangle at the pointer.
  const QPoint local = opener->window()->mapFromGlobal(globalPos);
  track(popup);
  popup->open(QRectF(local, QSizeF(0, 0)), TyPopoverPlacement::below);
  return popup;
}

TyMenuPopup* TyContextMenu::showBelow(QWidget* button, const std::vector<TyMenuEntry>& entries, int focusRow,
                                      double minWidth, std::function<void()> onClosed) {
  ensureInputRoute();
  if (TyMenuDismissal::instance().refuses(button)) return nullptr;
  auto* popup = new TyMenuPopup(button, entries);
  popup->setOnClosed(std::move(onClosed));
  popup->setMinWidth(minWidth);
  // The panel's top edge 2 below the button: the layout adds its own gap.
  const QRectF anchor(QPointF(button->mapTo(button->window(), QPoint(0, 0))), QSizeF(button->size()));
  track(popup);
  // For a button ending at 40, the anchor ends at 42 - kGap, so adding the gap puts the panel at
  // 42.
  popup->open(anchor.adjusted(0, 0, 0, 2 - TyPopoverLayout::kGap), TyPopoverPlacement::below, focusRow);
  return popup;
}

}  // namespace vellumo::kits
