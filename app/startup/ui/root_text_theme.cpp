/*
 * Maps text roles to sizes and weights, sets the application's default font from one of them, and
 * wraps the application's style to change the tooltip delay. style joins a table row with the
 * theme's text colour for the given context.
 */
#include "startup/ui/root_text_theme.h"

#include <QApplication>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"

namespace vellumo {

// The rows must stand in the order of RootTextRole, because entry uses the role's value as the
// index; a row out of place would give a role another one's size.
const std::array<RootTextEntry, 10>& RootTextTheme::table() {
  static const std::array<RootTextEntry, 10> entries{{
      {RootTextRole::headlineSmall, "headline small", 24, 600},
      {RootTextRole::titleLarge, "title large", 20, 600},
      {RootTextRole::titleMedium, "title medium", 17, 600},
      {RootTextRole::titleSmall, "title small", 15, 600},
      {RootTextRole::bodyLarge, "body large", 14, std::nullopt},
      {RootTextRole::bodyMedium, "body medium", 14, std::nullopt},
      {RootTextRole::bodySmall, "body small", 12, std::nullopt},
      {RootTextRole::labelLarge, "label large", 14, 500},
      {RootTextRole::labelMedium, "label medium", 12, 500},
      {RootTextRole::labelSmall, "label small", 11, 600},
  }};
  return entries;
}

const RootTextEntry& RootTextTheme::entry(RootTextRole role) { return table()[static_cast<std::size_t>(role)]; }

kits::FwTextStyle RootTextTheme::style(RootTextRole role, const QObject* context) {
  const RootTextEntry& e = entry(role);
  // A row without a weight gets the normal one: body small is 12 at kNormalWeight, label small 11
  // at 600.
  return kits::TyText::style(context, e.size, kits::FwTheme::of(context).text, e.weight.value_or(kNormalWeight));
}

void RootTextTheme::applyDefaultFont(QApplication& app, const QObject* context) {
  // Only the font is taken over; the style's colour is not applied here.
  app.setFont(style(RootTextRole::bodyMedium, context).font());
}

RootToolkitStyle::RootToolkitStyle(const QString& base) : QProxyStyle(base) {}

int RootToolkitStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
  if (hint == QStyle::SH_ToolTip_WakeUpDelay) return kTooltipDelayMs;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void RootToolkitStyle::install(QApplication& app) {
  // A second call changes nothing, so proxies do not pile up. Otherwise the proxy is built on the
  // current style's name, and the application takes ownership of it.
  if (dynamic_cast<RootToolkitStyle*>(app.style())) return;
  app.setStyle(new RootToolkitStyle(app.style()->name()));
}

}  // namespace vellumo
