/*
 * Maps a theme and a control's state to colours and keeps no state of its own. Buttons carry a
 * background and a separate overlay, which fill() blends through composite(); icon buttons and
 * chips get a translucent tint or kTransparent. In each chain of tests the first match decides, so
 * the order of the tests sets which state wins.
 */
#include "kits/tessary/ty_control_looks.h"

#include "kits/tessary/ty_colors.h"

namespace vellumo::kits {
namespace {
constexpr FwColor kTransparent{0, 0, 0, 0};
}

FwColor TyButtonColors::fill() const { return TyLooks::composite(overlay, background); }

FwColor TyLooks::composite(const FwColor& over, const FwColor& under) {
  const double a = over.a + under.a * (1 - over.a);
  // Two fully transparent layers would otherwise divide by zero below.
  if (a <= 0) return kTransparent;
  // Channels are weighted by alpha and divided by the resulting alpha, as they are not
  // premultiplied: two layers at alpha 0.5 give 0.75, with weights 2/3 and 1/3.
  auto ch = [&](double o, double u) { return (o * over.a + u * under.a * (1 - over.a)) / a; };
  return {a, ch(over.r, under.r), ch(over.g, under.g), ch(over.b, under.b)};
}

TyButtonColors TyLooks::button(const FwTheme& t, TyButtonKind kind, bool isDefault, const TyInteractionStates& s) {
  // Decided before the disabled test, so a disabled default text button gets the disabled
  // background, not a transparent one.
  const TyButtonKind k = isDefault ? TyButtonKind::primary : kind;
  TyButtonColors c;
  if (s.disabled) {
    c.background = k == TyButtonKind::text ? kTransparent : t.buttonDisabledBackground;
    c.foreground = TyColors::disabledContent(t);
  } else if (k == TyButtonKind::primary) {
    c.background = t.accent;
    c.foreground = t.onAccent;
  } else {
    c.background = k == TyButtonKind::secondary ? t.buttonBackground : kTransparent;
    c.foreground = t.text;
  }
  // The primary tint derives from c.foreground, so the foreground must be set before this.
  if (s.pressed) c.overlay = k == TyButtonKind::primary ? c.foreground.withAlpha(0.16) : TyColors::pressedOverlay(t);
  else if (s.hovered) c.overlay = k == TyButtonKind::primary ? c.foreground.withAlpha(0.08) : TyColors::hoverOverlay(t);
  else c.overlay = kTransparent;
  return c;
}

FwColor TyLooks::iconButtonOverlay(const FwTheme& t, const TyInteractionStates& s) {
  if (s.pressed) return TyColors::pressedOverlay(t);
  if (s.selected) return TyColors::accentOverlay(t);
  if (s.hovered) return TyColors::hoverOverlay(t);
  return kTransparent;
}

FwColor TyLooks::iconButtonIcon(const FwTheme& t, const TyInteractionStates& s) {
  if (s.disabled) return TyColors::disabledContent(t);
  return s.selected ? t.text : t.icon;
}

QString TyLooks::countBadgeText(int count, int max) {
  return count <= max ? QString::number(count) : QString::number(max) + QLatin1Char('+');
}

TyLooks::ChipLook TyLooks::filterChip(const FwTheme& t, const TyInteractionStates& s) {
  ChipLook l;
  if (s.pressed) l.fill = TyColors::pressedOverlay(t);
  else if (s.selected) l.fill = TyColors::accentOverlay(t);
  else if (s.hovered && !s.disabled) l.fill = TyColors::hoverOverlay(t);
  else l.fill = kTransparent;
  // Disabling drops the hover tint but not the selection: a selected chip keeps its accent border
  // and only its content fades.
  l.border = s.selected ? t.accent : t.outline;
  l.content = s.disabled ? TyColors::disabledContent(t) : t.text;
  return l;
}

TyLooks::RadioLook TyLooks::radio(const FwTheme& t, bool selected, bool enabled) {
  const FwColor mark = enabled ? t.accent : TyColors::disabledContent(t);
  RadioLook l;
  l.ring = selected ? mark : (enabled ? t.text : TyColors::disabledContent(t));
  l.dot = selected;
  // Set even when there is no dot, so callers must test dot first.
  l.dotColor = mark;
  return l;
}

TyLooks::Border TyLooks::textField(const FwTheme& t, bool hasError, bool focused, bool enabled) {
  const FwColor b = hasError ? t.text : t.outline;
  // Disabled wins over focus, and focus over error: a focused field with an error gets the accent
  // border at 2, not 1.5.
  if (!enabled) return {b.withAlpha(b.a * 0.5), 1};
  if (focused) return {t.accent, 2};
  return {b, hasError ? 1.5 : 1};
}

}  // namespace vellumo::kits
