/*
 * Copies the entries whose label contains the query into new groups, in their order; a blank query
 * keeps every entry, yet groups that came empty still go.
 */
#include "kits/tessary/ty_shortcut_groups.h"

namespace vellumo::kits {

std::vector<TyShortcutGroup> TyShortcutGroup::filter(const std::vector<TyShortcutGroup>& groups, const QString& text) {
  const QString q = text.trimmed().toLower();
  std::vector<TyShortcutGroup> out;
  for (const auto& g : groups) {
    TyShortcutGroup kept{g.title, {}};
    for (const auto& e : g.entries)
      if (q.isEmpty() || e.label.toLower().contains(q)) kept.entries.push_back(e);
    if (!kept.entries.empty()) out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace vellumo::kits
