/*
 * Shows the entry whose value equals the current one, or a hint, on a button that opens a menu of
 * the entries. The control doesn't change its own value: a pick goes to the change handler, and
 * the caller answers with setValue. The chosen index is searched for each time it is needed, so
 * items and value can be set in either order.
 */
#include "kits/tessary/ui/ty_dropdown.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_menu_popup.h"

namespace vellumo::kits {

TyDropdown::TyDropdown(QWidget* parent) : TyInteractive(parent), fill_(this) {
  setFixedHeight(32);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
  setAccessibleRole(this, QAccessible::ComboBox);
}

void TyDropdown::setItems(std::vector<TyDropdownItem> items) {
  items_ = std::move(items);
  syncAccessible();
  updateGeometry();
  update();
}

// Doesn't call the change handler, so a handler may call this without looping. The geometry is
// updated because the size hint follows the chosen label.
void TyDropdown::setValue(const QVariant& value) {
  value_ = value;
  syncAccessible();
  updateGeometry();
  update();
}

void TyDropdown::setOnChanged(std::function<void(const QVariant&)> onChanged) {
  onChanged_ = std::move(onChanged);
  if (onChanged_) setOnPressed([this] { toggle(); });
  else setOnPressed({});
}

void TyDropdown::setFixedButtonWidth(std::optional<double> width) {
  width_ = width;
  if (width) setFixedWidth(int(*width));
  updateGeometry();
}

void TyDropdown::setDropdownLabel(const QString& label) {
  label_ = label;
  syncAccessible();
}

void TyDropdown::syncAccessible() {
  setSemanticLabel(label_);
  const int i = chosenIndex();
  setAccessibleDescription(i >= 0 ? items_[std::size_t(i)].label : QString());
}

int TyDropdown::chosenIndex() const {
  // With duplicate values the first entry wins.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].value == value_) return int(i);
  return -1;
}

void TyDropdown::toggle() {
  // While the menu is open, a press closes it. The guarded pointer turns null once the popup is
  // deleted, so an old menu is not touched.
  if (menu_ && !menu_->isClosed()) {
    menu_->closeMenu();
    return;
  }
  std::vector<TyMenuEntry> entries;
  for (const auto& item : items_) {
    TyMenuItem m{.label = item.label, .checked = item.value == value_};
    // The value is copied into the callback, so a pick still reports the right one if the items
    // are replaced while the menu is open.
    if (onChanged_) m.onSelected = [this, v = item.value] { onChanged_(v); };
    entries.push_back(std::move(m));
  }
  // With nothing chosen, -1 is raised to 0 and the first entry is used. A width of 0 is passed
  // when no fixed width is set.
  menu_ = TyContextMenu::showBelow(this, entries, std::max(chosenIndex(), 0), width_.value_or(0));
}

QSize TyDropdown::sizeHint() const {
  if (width_) return {int(std::ceil(*width_)), 32};
  const int i = chosenIndex();
  const QString shown = i >= 0 ? items_[std::size_t(i)].label : hint_;
  // Left padding, text, gap, chevron and right padding, which must match the positions in draw().
  // A label 60 wide gives 102, or 126 with an icon and its gap.
  double w = 10 + TyPaint::textWidth(shown, TyText::body(this)) + 8 + 16 + 8;
  if (i >= 0 && items_[std::size_t(i)].icon) w += 24;
  return {int(std::ceil(w)), 32};
}

void TyDropdown::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  FwColor fill = s.disabled ? t.buttonDisabledBackground : t.background;
  // The hover overlay is blended into the base colour first, so the tween runs between finished
  // fill colours.
  if (s.hovered) fill = TyLooks::composite(TyColors::hoverOverlay(t), fill);
  fill_.setTarget(fill, FwMotion::duration(this, std::chrono::milliseconds(120)));
  TyPaint::roundedFill(p, box, 6, fill_.value());
  TyPaint::roundedStroke(p, box, 6, t.outline, 1);
  const int i = chosenIndex();
  double x = box.left() + 10;
  if (i >= 0 && items_[std::size_t(i)].icon) {
    TyPaint::icon(p, this, *items_[std::size_t(i)].icon, QRectF(x, box.center().y() - 8, 16, 16), t.icon);
    x += 24;
  }
  const QString shown = i >= 0 ? items_[std::size_t(i)].label : hint_;
  // Disabled takes precedence over the hint's secondary colour.
  const FwColor ink = s.disabled ? TyColors::disabledContent(t) : (i < 0 ? t.textSecondary : t.text);
  const double chevronX = box.right() - 8 - 16;
  // The text ends 8 before the chevron. In a box from 0 to 102 the chevron starts at 78 and the
  // text runs from 10 to 70, the 60 that sizeHint() allowed for.
  TyPaint::text(p, QRectF(x, box.top(), chevronX - 8 - x, box.height()), shown, TyText::body(this).withColor(ink));
  TyPaint::icon(p, this, FwIcons::chevronUpDown, QRectF(chevronX, box.center().y() - 8, 16, 16), s.disabled ? TyColors::disabledContent(t) : t.icon);
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

}  // namespace vellumo::kits
