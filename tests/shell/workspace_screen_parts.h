// What the workspace screen is built over in its tests: the tabs with the
// records of their pages from a real database, the navigator, the desktop
// layout, a fake window and the pane screens.
#pragma once

#include <memory>

#include "fake_main_window.h"
#include "shell/desktop_layout_controller.h"
#include "shell/page_navigator.h"
#include "shell/store_page_records.h"
#include "shell/tabs_controller.h"
#include "shell/tabs_prefs.h"
#include "shell/ui/pane_screens.h"
#include "shell/window_prefs_store.h"
#include "support/fake_preference_store.h"

namespace vellumo::testing {

struct WorkspaceScreenParts {
  // Borrows `timers`, which must outlive the parts.
  explicit WorkspaceScreenParts(TimerSource& timers) : layout(DesktopLayout{}, windowPrefs, timers) {}

  // The tabs over `db`, once it is open; stopTabs before it closes.
  void startTabs(AppDatabase& db, const Clock& clock) {
    records = std::make_unique<StorePageRecords>(db);
    tabs = std::make_unique<TabsController>(tabsPrefs, *records);
    navigator = std::make_unique<PageNavigator>(*tabs, *records, clock);
  }
  void stopTabs() {
    navigator.reset();
    tabs.reset();
    records.reset();
  }

  FakePreferenceStore shellPrefs;
  TabsPrefs tabsPrefs{shellPrefs};
  std::unique_ptr<StorePageRecords> records;
  std::unique_ptr<TabsController> tabs;
  std::unique_ptr<PageNavigator> navigator;
  WindowPrefsStore windowPrefs{shellPrefs};
  DesktopLayoutController layout;
  FakeMainWindow window;
  PaneScreens screens;
};

}  // namespace vellumo::testing
