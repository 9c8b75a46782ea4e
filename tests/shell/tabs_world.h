// TabsWorld: the tabs controller and the navigator over an in-memory
// preference store, fake page records and a manual clock, as the shell's
// tests build them.
#pragma once

#include "fake_page_records.h"
#include "shell/page_navigator.h"
#include "shell/tabs_controller.h"
#include "shell/tabs_prefs.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"

namespace vellumo::testing {

struct TabsWorld {
  FakePreferenceStore prefs;
  FakePageRecords records;
  TabsPrefs tabsPrefs{prefs};
  TabsController tabs{tabsPrefs, records};
  ManualClock clock;
  PageNavigator navigator{tabs, records, clock};
};

}  // namespace vellumo::testing
