/*
 * Compares whole workspace states and looks up tabs in them. The lookups scan the tabs in strip
 * order and return the first match, so the pointers they give are into the tabs vector and hold
 * only until it changes.
 */
#include "shell/tabs_state.h"

namespace vellumo {
namespace {

bool sameButChangeTimes(const std::optional<Page>& a, const std::optional<Page>& b) {
  // Two missing records are equal; a missing one never equals a present one.
  if (!a || !b) return a.has_value() == b.has_value();
  return a->sameButChangeTimes(*b);
}

}  // namespace

bool TabsState::sameButChangeTimes(const TabsState& other) const {
  if (loaded != other.loaded || tabs != other.tabs || activeTabId != other.activeTabId || closed != other.closed ||
      pages.size() != other.pages.size()) {
    return false;
  }
  // The sizes were found equal above and both maps iterate in key order, so one paired walk is
  // enough and neither iterator passes its end.
  for (auto a = pages.begin(), b = other.pages.begin(); a != pages.end(); ++a, ++b) {
    // The namespace must be spelled out: inside this method the bare name finds the member, which
    // hides the helper.
    if (a->first != b->first || !vellumo::sameButChangeTimes(a->second, b->second)) return false;
  }
  return true;
}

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
