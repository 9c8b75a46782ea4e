// The tab strip's view of the tabs: one item per tab with its label, its
// icon and, for the preview tab, the tooltip that says how to keep it; and
// the strip's callbacks, each sent to the tabs controller or the navigator.
#pragma once

#include <vector>

#include "kits/tessary/workspace/ui/ty_tab_strip.h"
#include "shell/shell_texts.h"
#include "shell/tabs_events.h"
#include "shell/tabs_state.h"

namespace vellumo {

class PageNavigator;

namespace WorkspaceTabItems {

std::vector<kits::TyTabStripItem> items(const TabsState& tabs, const ShellTexts& texts);

// The reopen entry only while a closed tab is kept; "Keep Open" first in
// the preview tab's menu.
kits::TyTabStripActions actions(const TabsState& tabs, const ShellTexts& texts, PageNavigator& navigator,
                                std::function<void(const TabsEvent&)> send);

}  // namespace WorkspaceTabItems
}  // namespace vellumo
