/*
 * Shows a row of menu titles and opens the chosen title's entries in a context menu below it.
 * setMenus() stores the menus, then either rebuilds the buttons or only rewires those whose
 * enabled state changed. buttons_ and menus_ run in parallel, so one index serves both once
 * rebuild() has finished. A press handler looks up its entries in menus_ when it runs, and
 * eventFilter() moves the focus along buttons_.
 */
#include "kits/tessary/ui/ty_menu_bar.h"

#include <algorithm>
#include <utility>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {
constexpr int kBarHeight = 28, kPadX = 10;
}

TyMenuBar::TyMenuBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ty-menu-bar"));
  setAccessibleRole(this, QAccessible::MenuBar);
  setAccessibleLabel(this, QStringLiteral("Menu bar"));
  auto* row = new QHBoxLayout(this);
  // The bottom margin of 1 leaves a pixel row free for the divider that paintEvent() draws at
  // height() - 1.
  row->setContentsMargins(4, 0, 4, 1);
  row->setSpacing(0);
  row->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TyMenuBar::setMenus(std::vector<TySubmenu> menus) {
  const auto sameTitle = [](const TySubmenu& a, const TySubmenu& b) { return a.label == b.label; };
  const bool sameTitles = buttons_.size() == menus_.size() &&
                          std::equal(menus.begin(), menus.end(), menus_.begin(), menus_.end(), sameTitle);
  // The old list is kept to compare enabled flags below. Equal titles mean equal counts, so one
  // index fits both lists.
  std::vector<TySubmenu> before = std::exchange(menus_, std::move(menus));
  if (!sameTitles) {
    rebuild();
    return;
  }
  // What the menus hold changes far more often than their titles (an entry
  // enabled as the editor's state moves, at the first key typed): the
  // buttons stay, and a press opens the entries the menu holds by then.
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    if (menus_[i].enabled != before[i].enabled) wirePress(i);
  }
}

void TyMenuBar::wirePress(std::size_t i) {
  TyInteractive* b = buttons_[i];
  if (menus_[i].enabled) {
    // The captured index stays right because setMenus() rebuilds the buttons when the number or
    // order of titles changes.
    b->setOnPressed([this, b, i] { TyContextMenu::showBelow(b, menus_[i].items, 0); });
  } else {
    b->setOnPressed({});  // a disabled menu keeps its title and opens nothing
  }
}

void TyMenuBar::rebuild() {
  for (auto* b : buttons_) {
    // Hiding takes the old button out of the layout's space at once, while deleteLater() leaves
    // the object valid until control is back in the event loop, in case one of its handlers is
    // still running.
    b->hide();
    b->deleteLater();
  }
  buttons_.clear();
  auto* row = static_cast<QHBoxLayout*>(layout());
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    const TySubmenu& menu = menus_[i];
    auto* b = new TyInteractive(this);
    b->setSemanticLabel(menu.label);
    setAccessibleRole(b, QAccessible::MenuItem);
    b->setSemanticAction(QAccessibleActionInterface::showMenuAction());
    const QString title = menu.label;
    b->setPainter([b, title](QPainter& p, const QRectF& box, const TyInteractionStates& s) {
      const FwTheme t = FwTheme::of(b);
      if (s.hovered || s.pressed) TyPaint::roundedFill(p, box.adjusted(0, 3, 0, -3), 4, TyColors::hoverOverlay(t));
      TyPaint::text(p, box, title, TyText::body(b).withColor(s.disabled ? TyColors::disabledContent(t) : t.text), Qt::AlignCenter);
      if (s.focused) TyBorders::focus(b, TyCornerRadii::all(4)).paint(p, box.adjusted(0, 2, 0, -2));
    });
    // A title 41.3 wide gives 42 + 2 * 10 = 62. The width is fixed here, so a font change needs a
    // rebuild.
    b->setFixedSize(int(std::ceil(TyPaint::textWidth(title, TyText::body(this)))) + 2 * kPadX, kBarHeight - 1);
    buttons_.push_back(b);
    // wirePress() reads buttons_[i], so the button must already be in the list.
    wirePress(i);
    b->installEventFilter(this);
    // Inserting at i puts the new buttons ahead of the old ones still awaiting deletion and ahead
    // of the stretch, which keeps the titles at the left.
    row->insertWidget(int(i), b);
    b->show();
  }
}

std::vector<TyInteractive*> TyMenuBar::buttons() const { return buttons_; }

QSize TyMenuBar::sizeHint() const { return {QWidget::sizeHint().width(), kBarHeight}; }

// The layout makes both widgets children of the column, so they are destroyed with it; the content
// takes the height the bar leaves.
QWidget* TyMenuBar::wrap(TyMenuBar* bar, QWidget* content, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(content, 1);
  return column;
}

void TyMenuBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  p.fillRect(rect(), t.background.toQColor());
  p.fillRect(QRect(0, height() - 1, width(), 1), t.divider.toQColor());
}

bool TyMenuBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  if (k->key() != Qt::Key_Left && k->key() != Qt::Key_Right) return false;
  const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
  if (it == buttons_.end() || buttons_.empty()) return false;
  const std::ptrdiff_t n = std::ptrdiff_t(buttons_.size());
  // Adding n keeps the sum from going negative: of three buttons, Left on the first gives (0 - 1 +
  // 3) % 3 = 2, and Right on the last gives 6 % 3 = 0.
  const std::ptrdiff_t i = ((it - buttons_.begin()) + (k->key() == Qt::Key_Right ? 1 : -1) + n) % n;
  buttons_[std::size_t(i)]->setFocus(Qt::TabFocusReason);
  return true;
}

void TyMenuBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // New system fonts: a fresh bar with the new metrics.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) rebuild();
}

}  // namespace vellumo::kits
