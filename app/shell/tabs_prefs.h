// TabsPrefs: the open tabs, the active tab and the recently closed tabs in
// the preference store, so that they survive a restart.
//
// Only the place each pane shows is kept (a page without its block, range
// and title focus), never the back/forward history. Stored data is
// untrusted: every malformed piece is dropped on its own, and a store that
// fails to read gives the empty snapshot (logged under "tabs_prefs").
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "shell/tabs_state.h"

namespace vellumo {

class PreferenceStore;

struct TabsSnapshot {
  std::vector<std::pair<std::string, TabRoute>> tabs;
  std::optional<std::string> activeTabId;
  std::optional<std::string> previewTabId;
  std::map<std::string, SplitLayout> splits;
  std::vector<ClosedTab> closed;

  // What a state saves: every tab's id and the normalized current route of
  // its active pane, the split of every tab with two or more panes.
  static TabsSnapshot of(const TabsState& state);
  bool operator==(const TabsSnapshot&) const = default;
};

// The arrangement a loaded snapshot restores to: splits keep their stored
// pane ids, repeated tab ids are dropped, no tab gives one new tab, an
// active id that names no tab gives the first, the newest 10 closed tabs.
struct RestoredTabs {
  std::vector<WorkspaceTab> tabs;
  std::string activeTabId;
  std::vector<ClosedTab> closed;
  static RestoredTabs from(const TabsSnapshot& snapshot);
};

class TabsPrefs {
 public:
  static constexpr const char* kOpenTabsKey = "desktop_open_tabs";
  static constexpr const char* kActiveTabKey = "desktop_active_tab";
  static constexpr const char* kClosedTabsKey = "desktop_closed_tabs";

  // `prefs` must outlive every save this object starts.
  explicit TabsPrefs(PreferenceStore& prefs);
  ~TabsPrefs();
  TabsPrefs(const TabsPrefs&) = delete;
  TabsPrefs& operator=(const TabsPrefs&) = delete;

  // Starts writing the snapshot without waiting. Saves are written one
  // after another in call order, each key's write awaited before the next;
  // a snapshot that a newer one replaces before its turn is skipped, so
  // the keys always end holding the newest snapshot.
  void save(TabsSnapshot snapshot);
  // True while a save is being written.
  bool saving() const;

  // The three writes of one snapshot; a failure is logged and ends them.
  static QCoro::Task<void> write(PreferenceStore& prefs, const TabsSnapshot& snapshot);
  // Never fails: the empty snapshot when the store fails.
  QCoro::Task<TabsSnapshot> load();

  // The stored texts of a snapshot, in key order (for tests and benchmarks).
  static std::string openTabsText(const TabsSnapshot& snapshot);
  static std::string closedTabsText(const TabsSnapshot& snapshot);
  static TabsSnapshot parse(const std::optional<std::string>& openTabs, const std::optional<std::string>& activeTab,
                            const std::optional<std::string>& closedTabs);

 private:
  struct Queue;
  static QCoro::Task<void> drain(std::shared_ptr<Queue> queue);

  PreferenceStore& prefs_;
  std::shared_ptr<Queue> queue_;
};

}  // namespace vellumo
