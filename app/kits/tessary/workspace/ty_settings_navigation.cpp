#include "kits/tessary/workspace/ty_settings_navigation.h"

#include <algorithm>

namespace vellumo::kits {

std::vector<int> TySettingsNavigation::navigable(const std::vector<TySettingsSection>& sections) {
  std::vector<int> out;
  for (int i = 0; i < int(sections.size()); ++i) {
    if (sections[std::size_t(i)].enabled) out.push_back(i);
  }
  return out;
}

std::optional<QString> TySettingsNavigation::rovingId(const std::vector<TySettingsSection>& sections,
                                                      const QString& selectedId) {
  const std::vector<int> rows = navigable(sections);
  if (rows.empty()) return std::nullopt;
  for (int i : rows) {
    if (sections[std::size_t(i)].id == selectedId) return selectedId;
  }
  return sections[std::size_t(rows.front())].id;
}

std::optional<int> TySettingsNavigation::move(TySettingsKey key, int focused, int count) {
  if (count <= 0) return std::nullopt;
  switch (key) {
    case TySettingsKey::down: return focused >= 0 ? std::clamp(focused + 1, 0, count - 1) : 0;
    case TySettingsKey::up: return focused < 0 ? count - 1 : std::clamp(focused - 1, 0, count - 1);
    case TySettingsKey::home: return 0;
    case TySettingsKey::end: return count - 1;
  }
  return std::nullopt;
}

QSizeF TySettingsNavigation::dialogSize(QSizeF maxSize, QSizeF screen) {
  return {std::min(maxSize.width(), std::max(screen.width() - kScreenMargin, 0.0)),
          std::min(maxSize.height(), std::max(screen.height() - kScreenMargin, 0.0))};
}

}  // namespace vellumo::kits
