#include "shell/tabs_state.h"

namespace vellumo {

const WorkspaceTab* TabsState::previewTab() const {
  for (const auto& tab : tabs) {
    if (tab.preview()) return &tab;
  }
  return nullptr;
}

const WorkspaceTab* TabsState::tabWithId(const std::optional<std::string>& id) const {
  if (!id) return nullptr;
  const auto index = tabIndex(*id);
  return index ? &tabs[*index] : nullptr;
}

std::optional<std::size_t> TabsState::tabIndex(const std::string& id) const {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].id() == id) return i;
  }
  return std::nullopt;
}

}  // namespace vellumo
