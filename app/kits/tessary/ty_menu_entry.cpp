/*
 * Prepares a menu's entries for display and times its entrance. normalise handles one list at a
 * time, so a submenu's own items stay as they are until passed in themselves. The animation
 * functions depend on their arguments alone.
 */
#include "kits/tessary/ty_menu_entry.h"

#include <algorithm>

#include "kits/runtime/cubic_bezier.h"

namespace vellumo::kits {

QString textForm(TyProvidedMenuItemType type) {
  // Indexed by the enumerator's value, so the order must match TyProvidedMenuItemType.
  static const char* const names[] = {"about", "quit", "services", "hide", "hideOthers",
                                      "showAll", "minimize", "zoom", "bringAllToFront", "toggleFullScreen"};
  return QStringLiteral("TyProvidedMenuItemType.") + QLatin1String(names[int(type)]);
}

std::vector<TyMenuEntry> TyMenuEntries::normalise(const std::vector<TyMenuEntry>& entries) {
  std::vector<TyMenuEntry> kept;
  kept.reserve(entries.size());
  for (const auto& e : entries) {
    if (e.provided()) continue;
    // Tested against what was kept, so two dividers around a dropped provided item leave just one.
    if (e.isDivider() && (kept.empty() || kept.back().isDivider())) continue;
    kept.push_back(e);
  }
  while (!kept.empty() && kept.back().isDivider()) kept.pop_back();
  return kept;
}

bool TyMenuEntries::hasLeadingColumn(const std::vector<TyMenuEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const TyMenuEntry& e) {
    if (const auto* i = e.item()) return i->checked.has_value() || i->icon.has_value();
    if (const auto* s = e.submenu()) return s->icon.has_value();
    return false;
  });
}

double TyMenuAnimation::heightFactor(double t) { return CubicBezier{0.05, 0.7, 0.1, 1.0}.transform(t); }

double TyMenuAnimation::rowOpacity(int index, int count, double t) {
  if (t >= 1) return 1;
  // The starts share the first 0.6, so the last row's 0.4 fade ends at t = 1: with 4 rows the step
  // is 0.2 and row 3 fades from 0.6.
  const double step = count >= 2 ? 0.6 / double(count - 1) : 0.0;
  const double start = index * step;
  const double local = std::clamp((t - start) / kRowFade, 0.0, 1.0);
  return CubicBezier::easeOut().transform(local);
}

double TyMenuAnimation::panelOpacity(double t) { return std::min(1.0, 3 * std::max(0.0, t)); }

}  // namespace vellumo::kits
