/*
 * Builds, places and runs a menu panel with its rows and nested submenus. The constructor
 * normalises the entries and creates the rows; open() then measures them, places the panel, starts
 * the reveal and takes the focus two frames later. Rows report hover and clicks to their popup,
 * which owns the highlight, the scroll offset and the open submenu. Submenus are popups of their
 * own in the same overlay host, linked by parentMenu_ and submenu_. Choosing an item closes the
 * chain from the root before its action runs.
 */
#include "kits/tessary/ui/ty_menu_popup.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_menu_dismissal.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_tooltip.h"

namespace vellumo::kits {
namespace {

constexpr double kRowPadX = 12, kHighlightInset = 4, kLeadingGap = 8, kPopupRadius = 8;
// Letters typed at most this far apart are joined into one prefix by typeAhead().
constexpr std::int64_t kTypeAheadMs = 1000;

void afterFrame(std::function<void()> fn) { FrameScheduler::instance().addPostFrameCallback(std::move(fn)); }

}  // namespace

// ---- rows ----

TyMenuRow::TyMenuRow(TyMenuPopup* menu, QWidget* parent, int index, const TyMenuEntry& entry)
    : QWidget(parent), menu_(menu), index_(index), entry_(&entry) {
  // Rows never take the keyboard focus; it belongs to the popup, whose keyPressEvent() moves the
  // highlight instead.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  // A divider stops here with an empty label and active_ false, so it offers no action and cannot
  // be selected.
  if (entry.isDivider()) {
    divider_ = true;
    setAccessibleRole(this, QAccessible::Separator);
    return;
  }
  if (const auto* item = entry.item()) {
    label_ = item->label;
    active_ = item->isActive();
    if (item->shortcut) shortcut_ = TyShortcutLabel::format(*item->shortcut, TyPlatform::of(menu));
    setAccessibleRole(this, QAccessible::MenuItem);
    setAccessibleFlags(this, {.checkable = item->checked.has_value(), .checked = item->checked.value_or(false),
                              .disabled = !active_});
    if (!active_ && !item->disabledReason.isEmpty()) TyTooltip::attach(this, item->disabledReason, std::nullopt, true);
  } else if (const auto* sub = entry.submenu()) {
    label_ = sub->label;
    submenu_ = true;
    active_ = sub->enabled;
    setAccessibleRole(this, QAccessible::MenuItem);
    setAccessibleFlags(this, {.disabled = !active_});
  }
  setAccessibleLabel(this, label_);
  // An inactive row offers no accessible action, in line with activate(), which ignores it.
  if (!active_) return;
  if (submenu_)
    setAccessibleActions(this, {{QAccessibleActionInterface::showMenuAction(), [this] { menu_->openSubmenuAt(index_, true); }, {}}});
  else
    setAccessibleActions(this, {{QAccessibleActionInterface::pressAction(), [this] { menu_->activate(index_); }, {}}});
}

// Keyboard movement, type-ahead and activate() share this test, so they agree on which rows to
// skip.
bool TyMenuRow::isSelectable() const { return !divider_ && active_; }

// The leading flag belongs to the whole menu, so labels line up even in rows without an icon. A
// text of 100 with the leading column and a shortcut of 40 needs 24 + 100 + 24 + 64 = 212, which
// layoutRows() then raises to its minimum width.
double TyMenuRow::naturalWidth(bool leading) const {
  if (divider_) return 0;
  const FwTextStyle body = TyText::body(this);
  double w = 2 * kRowPadX + TyPaint::textWidth(label_, body);
  if (leading) w += TyMenuPopup::kLeading + kLeadingGap;
  if (!shortcut_.isEmpty()) w += TyMenuPopup::kShortcutGap + TyPaint::textWidth(shortcut_, TyText::caption(this));
  if (submenu_) w += TyMenuPopup::kShortcutGap + 16;
  return w;
}

void TyMenuRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(menu_);
  p.setOpacity(TyMenuAnimation::rowOpacity(index_, menu_->rowCount(), menu_->reveal()));
  const QRectF box(rect());
  if (divider_) {
    p.fillRect(QRectF(kHighlightInset, box.center().y(), box.width() - 2 * kHighlightInset, 1), t.divider.toQColor());
    return;
  }
  // Hovering can put the highlight on an inactive row, so active_ is tested here to leave that row
  // unfilled.
  if (menu_->highlighted() == index_ && active_) TyPaint::roundedFill(p, box.adjusted(kHighlightInset, 0, -kHighlightInset, 0), 4, TyColors::hoverOverlay(t));
  const FwColor ink = active_ ? t.text : TyColors::disabledContent(t);
  double x = kRowPadX;
  if (menu_->leading_) {
    const QRectF slot(x, box.center().y() - 8, 16, 16);
    if (const auto* item = entry_->item()) {
      // A ticked item shows the check mark in place of its icon. An item that can be checked but
      // is not leaves the slot blank, because the icon branch needs checked to hold no value at
      // all.
      if (item->checked == true) TyPaint::icon(p, menu_, FwIcons::success, slot, t.icon);
      else if (!item->checked && item->icon) TyPaint::icon(p, menu_, *item->icon, slot, active_ ? t.icon : TyColors::disabledContent(t));
    } else if (const auto* sub = entry_->submenu(); sub && sub->icon) {
      TyPaint::icon(p, menu_, *sub->icon, slot, active_ ? t.icon : TyColors::disabledContent(t));
    }
    x += TyMenuPopup::kLeading + kLeadingGap;
  }
  // This edge moves left as trailing parts are drawn, and the label gets what remains. In a row
  // 300 wide it starts at 288; a chevron takes 272 to 288 and the label must end at 248.
  double right = box.width() - kRowPadX;
  if (submenu_) {
    TyPaint::icon(p, menu_, FwIcons::chevronRight, QRectF(right - 16, box.center().y() - 8, 16, 16), ink);
    right -= 16 + TyMenuPopup::kShortcutGap;
  } else if (!shortcut_.isEmpty()) {
    const FwTextStyle cap = TyText::caption(menu_).withColor(t.textSecondary);
    const double w = TyPaint::textWidth(shortcut_, cap);
    TyPaint::text(p, QRectF(right - w, 0, w + 1, box.height()), shortcut_, cap, Qt::AlignRight | Qt::AlignVCenter);
    right -= w + TyMenuPopup::kShortcutGap;
  }
  TyPaint::text(p, QRectF(x, 0, right - x, box.height()), label_, TyText::body(menu_).withColor(ink));
}

void TyMenuRow::enterEvent(QEnterEvent*) {
  // Crossing a divider changes nothing, so the highlight and an open submenu survive the passage.
  if (divider_) return;
  menu_->setHighlighted(index_);
  // Coming back to the row whose submenu is open keeps that submenu, since openSubmenuAt()
  // recognises the row. Entering another row closes it.
  if (submenu_ && active_) menu_->openSubmenuAt(index_, false);
  else menu_->closeSubmenu();
}

// Accepting the press keeps Qt from passing it on to the parent widgets; the choice is made on
// release.
void TyMenuRow::mousePressEvent(QMouseEvent* e) { e->accept(); }

void TyMenuRow::mouseReleaseEvent(QMouseEvent* e) {
  // Qt sends the release to the row that was pressed, so dragging off the row before letting go
  // cancels the choice.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) menu_->activate(index_);
}

// ---- popup ----

TyMenuPopup::TyMenuPopup(QWidget* opener, const std::vector<TyMenuEntry>& entries, TyMenuPopup* parentMenu)
    : QWidget(OverlayHost::of(opener)), opener_(opener), parentMenu_(parentMenu) {
  setObjectName(QStringLiteral("ty-menu"));
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleRole(this, QAccessible::PopupMenu);
  setAccessibleLabel(this, opener && !opener->accessibleName().isEmpty() ? opener->accessibleName() : QStringLiteral("Menu"));
  hide();
  build(entries);
}

TyMenuPopup::~TyMenuPopup() = default;

void TyMenuPopup::build(const std::vector<TyMenuEntry>& entries) {
  // Rows keep pointers into entries_, so the list must be complete before the first row is made
  // and must not be changed or reallocated afterwards.
  entries_ = TyMenuEntries::normalise(entries);
  leading_ = TyMenuEntries::hasLeadingColumn(entries_);
  // The rows live in a clipping viewport over the panel, which scrolls them
  // when the window is too low for all of them.
  viewport_ = new QWidget(this);
  rows_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) rows_.push_back(new TyMenuRow(this, viewport_, int(i), entries_[i]));
}

// Out-of-range indexes give null, which lets callers pass highlighted_ without a check while it is
// -1.
TyMenuRow* TyMenuPopup::row(int index) const {
  return index >= 0 && index < rowCount() ? rows_[std::size_t(index)] : nullptr;
}

// The widget is larger than the panel by kShadow on each side, which leaves room for the shadow.
QRectF TyMenuPopup::panelRect() const { return QRectF(QPointF(kShadow, kShadow), QSizeF(panelSize_)); }

// Needs minWidth_ and maxPanelHeight_ to be set first. Three rows and a divider make 8 + 3 * 28 +
// 9 = 101; with a limit of 80 the panel is 80 high, the viewport 72, and 21 is left to scroll.
void TyMenuPopup::layoutRows() {
  double w = std::max(kRowMinWidth, minWidth_);
  double h = 2 * kPadY;
  for (auto* r : rows_) {
    w = std::max(w, r->naturalWidth(leading_));
    h += r->isDivider() ? kDividerHeight : kRowHeight;
  }
  contentHeight_ = std::ceil(h);
  panelSize_ = QSize(int(std::ceil(w)), int(std::min(contentHeight_, std::floor(maxPanelHeight_))));
  viewport_->setGeometry(QRect(int(kShadow), int(kShadow + kPadY), panelSize_.width(),
                               std::max(0, panelSize_.height() - 2 * int(kPadY))));
  // Scrolling to the current offset clamps it to the new height and places the rows.
  scrollTo(scroll_);
}

void TyMenuPopup::placeRows() {
  double y = -scroll_;
  for (auto* r : rows_) {
    const double rh = r->isDivider() ? kDividerHeight : kRowHeight;
    r->setGeometry(QRect(0, int(y), panelSize_.width(), int(rh)));
    y += rh;
  }
}

// Both heights include the vertical padding, so it cancels out and the difference is what the rows
// exceed the viewport by.
double TyMenuPopup::maxScroll() const { return std::max(0.0, contentHeight_ - panelSize_.height()); }

void TyMenuPopup::scrollTo(double offset) {
  scroll_ = std::clamp(offset, 0.0, maxScroll());
  placeRows();
}

void TyMenuPopup::scrollRowIntoView(int index) {
  const auto* r = row(index);
  if (r == nullptr) return;
  // Row positions already have the scroll offset taken off, so it is added back to compare in
  // content coordinates. With a viewport of 72 and no scrolling, a row from 56 to 84 scrolls to 84
  // - 72 = 12.
  const double top = r->y() + scroll_, bottom = top + r->height(), shown = viewport_->height();
  if (top < scroll_) scrollTo(top);
  else if (bottom > scroll_ + shown) scrollTo(bottom - shown);
}

void TyMenuPopup::wheelEvent(QWheelEvent* e) {
  if (maxScroll() <= 0) return QWidget::wheelEvent(e);
  // A wheel notch is 120 units and moves three rows: a delta of -120 adds 3 * 28 = 84 to the
  // offset. Devices that report pixels are followed one to one.
  const double step = e->pixelDelta().isNull() ? -e->angleDelta().y() / 120.0 * 3 * kRowHeight : -e->pixelDelta().y();
  scrollTo(scroll_ + step);
  e->accept();
}

void TyMenuPopup::open(const QRectF& anchor, TyPopoverPlacement placement, int focusRow) {
  TyContextMenu::ensureInputRoute();
  auto* host = static_cast<OverlayHost*>(parentWidget());
  // No taller than the window less its margins; the rows scroll inside.
  TyPopoverLayout layout{anchor, placement, std::nullopt, 1e9};
  // The height limit must be known before layoutRows(), and the resulting panel size before the
  // position can be worked out.
  maxPanelHeight_ = layout.childConstraints(QSizeF(host->size())).maxHeight;
  layoutRows();
  const QSizeF panel(panelSize_);
  QPointF at = layout.childPosition(QSizeF(host->size()), panel);
  // The widget starts kShadow above and to the left of the computed point, so that the panel
  // itself lands there and not its shadow.
  setGeometry(QRect(QPoint(int(at.x() - kShadow), int(at.y() - kShadow)), panelSize_ + QSize(2 * int(kShadow), 2 * int(kShadow))));
  // Remembered before the popup takes the focus, so that closeMenu() can give it back.
  restoreFocus_ = QApplication::focusWidget();
  revealAnim_ = std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers());
  revealAnim_->setOnTick([this](double) {
    // Rows below the revealed height stay hidden.
    const double bottom = std::max(2 * kPopupRadius, panelSize_.height() * TyMenuAnimation::heightFactor(reveal())) - kPadY;
    for (auto* r : rows_) {
      r->setVisible(r->geometry().top() < bottom);
      r->update();
    }
    update();
  });
  host->insertOverlay(opener_, this);
  revealAnim_->start(std::chrono::milliseconds(int(kRevealMs)), CubicBezier::linear(), FwMotion::isReducedFor(opener_.data()));
  // The popup may be gone or closed by the time the callbacks run; the guarded pointer and closed_
  // keep them from focusing it then.
  QPointer<TyMenuPopup> self(this);
  afterFrame([self, focusRow] {
    afterFrame([self, focusRow] {
      if (!self || self->closed_) return;
      self->setFocus(Qt::PopupFocusReason);
      if (focusRow >= 0) self->setHighlighted(focusRow);
    });
  });
}

// Before open() has created the animation this counts as fully revealed.
double TyMenuPopup::reveal() const { return revealAnim_ ? revealAnim_->value() : 1.0; }

TyMenuPopup* TyMenuPopup::rootMenu() {
  TyMenuPopup* m = this;
  while (m->parentMenu_) m = m->parentMenu_;
  return m;
}

// Asks the open submenu in turn, so a point anywhere in the chain below this menu counts. The
// tested box is the whole widget, shadow margin included.
bool TyMenuPopup::containsGlobal(const QPoint& globalPos) const {
  if (isVisible() && QRect(mapToGlobal(QPoint(0, 0)), size()).contains(globalPos)) return true;
  return submenu_ && submenu_->containsGlobal(globalPos);
}

void TyMenuPopup::setHighlighted(int index) {
  if (index == highlighted_) return;
  const int old = highlighted_;
  // An index of -1 clears the highlight. Selectability is not checked here; callers that care test
  // it first.
  highlighted_ = index;
  if (auto* r = row(old)) r->update();
  if (auto* r = row(index)) {
    scrollRowIntoView(index);
    r->update();
    // The row has no keyboard focus of its own, so assistive technology is told about the move
    // explicitly.
    QAccessibleEvent focus(r, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}

void TyMenuPopup::moveHighlight(int direction) {
  const int n = rowCount();
  if (n == 0) return;
  int i = highlighted_;
  // At most n steps are tried, so a menu with nothing selectable ends the loop and keeps its
  // highlight. Of four rows, Down on row 3 gives (3 + 1 + 4) % 4 = 0, and goes on to row 1 if row
  // 0 is a divider. With no highlight, Down starts at the first row and Up at the last.
  for (int step = 0; step < n; ++step) {
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (rows_[std::size_t(i)]->isSelectable()) {
      setHighlighted(i);
      return;
    }
  }
}

void TyMenuPopup::typeAhead(const QString& text) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(TyKitTime::clock().now().time_since_epoch()).count();
  typed_ = (now - typedAtMs_ <= kTypeAheadMs ? typed_ : QString()) + text;
  typedAtMs_ = now;
  const int n = rowCount();
  // A repeated single letter cycles; a longer prefix stays on a match.
  const int start = typed_.size() == 1 ? highlighted_ + 1 : std::max(0, highlighted_);
  // The search wraps round once. With row 2 of 5 highlighted, a single letter tries 3, 4, 0, 1 and
  // then 2 itself. Without a match the highlight stays where it is.
  for (int k = 0; k < n; ++k) {
    const int i = (start + k) % n;
    auto* r = rows_[std::size_t(i)];
    if (r->isSelectable() && r->label().startsWith(typed_, Qt::CaseInsensitive)) {
      setHighlighted(i);
      return;
    }
  }
}

void TyMenuPopup::activate(int index) {
  auto* r = row(index);
  if (!r || !r->isSelectable()) return;
  if (r->isSubmenu()) {
    openSubmenuAt(index, true);
    return;
  }
  // The action is copied out because closing leads to the teardown of the popup that holds the
  // entries. It runs last, when the menu is already hidden.
  const auto action = entries_[std::size_t(index)].item()->onSelected;
  rootMenu()->closeMenu();
  if (action) action();
}

void TyMenuPopup::openSubmenuAt(int index, bool focusFirst) {
  // The child carries its row number in the tyRow property, so a second request for the same row
  // reuses the open submenu.
  if (submenu_ && submenu_->property("tyRow").toInt() == index) {
    if (focusFirst) {
      submenu_->setFocus(Qt::PopupFocusReason);
      submenu_->moveHighlight(1);
    }
    return;
  }
  closeSubmenu();
  const auto* sub = entries_[std::size_t(index)].submenu();
  if (!sub || !sub->enabled) return;
  auto* child = new TyMenuPopup(opener_, sub->items, this);
  child->setProperty("tyRow", index);
  submenu_ = child;
  auto* r = row(index);
  const QRectF anchor(r->mapTo(window(), QPoint(0, 0)), r->size());
  // Raising the anchor's top by kPadY makes up for the child's own top padding, so a panel aligned
  // to that top has its first row level with this one.
  child->open(anchor.adjusted(0, -kPadY, 0, 0), TyPopoverPlacement::right, focusFirst ? 0 : -1);
  if (focusFirst) child->moveHighlight(1);
}

void TyMenuPopup::closeSubmenu() {
  if (!submenu_) return;
  TyMenuPopup* child = submenu_;
  // The link is cleared before the teardown, and deeper submenus are taken down before the child
  // itself.
  submenu_.clear();
  child->closeSubmenu();
  child->tearDown();
}

void TyMenuPopup::closeSelfOnly() {
  if (!parentMenu_) return closeMenu();
  // Closing the submenu tears this popup down, so the parent is held in a local and no member is
  // used after that call.
  TyMenuPopup* parent = parentMenu_;
  parent->closeSubmenu();
  parent->setFocus(Qt::PopupFocusReason);
}

void TyMenuPopup::closeMenu() {
  if (parentMenu_) return rootMenu()->closeMenu();
  if (closed_) return;
  // Set before the callback, so that a closeMenu() call made from inside it returns at once.
  closed_ = true;
  if (onClosed_) onClosed_();
  std::optional<QRectF> openerBox;
  // A hidden or deleted opener leaves the box empty.
  if (opener_ && opener_->isVisible()) openerBox = QRectF(opener_->mapToGlobal(QPoint(0, 0)), opener_->size());
  TyMenuDismissal::instance().menuClosed(opener_.data(), openerBox);
  closeSubmenu();
  QPointer<QWidget> focusBack = restoreFocus_;
  hide();
  QPointer<TyMenuPopup> self(this);
  // Teardown waits for the frame, so a root menu closed from one of its own rows is not removed
  // while that row's handler is still running. The focus goes back only to a widget that still
  // exists and is visible.
  afterFrame([self, focusBack] {
    if (self) self->tearDown();
    if (focusBack && focusBack->isVisible()) focusBack->setFocus(Qt::PopupFocusReason);
  });
}

void TyMenuPopup::tearDown() {
  // Submenus come here without passing through closeMenu(), so the flag is set again for their
  // pending focus callbacks.
  closed_ = true;
  if (auto* host = dynamic_cast<OverlayHost*>(parentWidget())) host->removeOverlay(this);
  else deleteLater();
}

void TyMenuPopup::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  QAccessibleEvent focus(this, QAccessible::PopupMenuStart);
  QAccessible::updateAccessibility(&focus);
}

void TyMenuPopup::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Down: moveHighlight(1); break;
    case Qt::Key_Up: moveHighlight(-1); break;
    // Clearing the highlight first makes moveHighlight() start from the end of the list it is
    // heading away from.
    case Qt::Key_Home: setHighlighted(-1); moveHighlight(1); break;
    case Qt::Key_End: setHighlighted(-1); moveHighlight(-1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Space chooses the highlighted row, so it never becomes part of a type-ahead prefix.
    case Qt::Key_Space: activate(highlighted_); break;
    case Qt::Key_Right:
      if (auto* r = row(highlighted_); r && r->isSubmenu()) openSubmenuAt(highlighted_, true);
      break;
    case Qt::Key_Left:
      if (parentMenu_) closeSelfOnly();
      break;
    case Qt::Key_Escape: closeSelfOnly(); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: break;
    default:
      // Combinations with Control or Alt go to the base class and do not count as typing.
      if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeAhead(e->text());
        break;
      }
      QWidget::keyPressEvent(e);
      return;
  }
  e->accept();
}

void TyMenuPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const FwTheme t = FwTheme::of(this);
  const double t3 = TyMenuAnimation::panelOpacity(reveal());
  const QRectF panel = panelRect();
  // A soft shadow of a few widening rings, then the surface and its outline.
  // Rings, not fills: only the edge band is blended, whatever the panel's size.
  for (int i = 1; i <= int(kShadow); ++i) {
    // Rings fade outwards: the first of six keeps 6/7 of the strength and the last 1/7. The offset
    // of 2 in the next line shifts them down.
    const FwColor c = t.text.withAlpha(0.3 * t3 * 0.35 * (1.0 - double(i) / (kShadow + 1)));
    TyPaint::roundedStroke(p, panel.adjusted(-i, -i + 2, i, i + 2), kPopupRadius + i, c, 1);
  }
  const double revealed = TyMenuAnimation::heightFactor(reveal());
  QRectF surface = panel;
  // The height never drops below twice the corner radius, 16, so the rounded top and bottom fit
  // from the first frame of the reveal.
  surface.setHeight(std::max(2 * kPopupRadius, panel.height() * revealed));
  TyPaint::roundedFill(p, surface, kPopupRadius, t.background.withAlpha(t.background.a * t3));
  TyPaint::roundedStroke(p, surface, kPopupRadius, t.text.withAlpha(0.14 * t3), 1);
}

}  // namespace vellumo::kits
