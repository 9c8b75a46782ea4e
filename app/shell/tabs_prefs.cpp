/*
 * Carries the tab arrangement to and from three preference texts: open tabs, active tab and closed
 * tabs. A state is reduced to a snapshot, save() puts it in a queue of one, and a detached drain
 * writes it. On the way back load() reads the texts, parse() drops entries it cannot use, and
 * RestoredTabs::from builds at least one tab with a valid active id.
 */
#include "shell/tabs_prefs.h"

#include <set>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "json/checked_json.h"
#include "platform/detached_task.h"
#include "platform/preference_store.h"
#include "store/engine/new_id.h"

namespace vellumo {
namespace {

constexpr const char* kTabsPrefsArea = "tabs_prefs";

// A missing or empty text, text that is not JSON or nests too deeply and
// JSON that is no list all read as the empty list.
nlohmann::json listOrEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return nlohmann::json::array();
  auto json = CheckedJson::readUnordered(*text, kTabsPrefsArea);
  return json.is_array() ? std::move(json) : nlohmann::json::array();
}

}  // namespace

TabsSnapshot TabsSnapshot::of(const TabsState& state) {
  TabsSnapshot snapshot;
  for (const auto& tab : state.tabs) {
    // Only the current place is kept, without its details or the back and forward entries.
    snapshot.tabs.emplace_back(tab.id(), tab.currentRoute().normalized());
    if (auto split = tab.splitLayout()) snapshot.splits.emplace(tab.id(), std::move(*split));
  }
  snapshot.activeTabId = state.activeTabId;
  if (const auto* preview = state.previewTab()) snapshot.previewTabId = preview->id();
  snapshot.closed = state.closed;
  return snapshot;
}

RestoredTabs RestoredTabs::from(const TabsSnapshot& snapshot) {
  RestoredTabs restored;
  std::set<std::string> ids;
  for (const auto& [id, route] : snapshot.tabs) {
    if (!ids.insert(id).second) continue;
    const auto split = snapshot.splits.find(id);
    restored.tabs.push_back(split != snapshot.splits.end()
                                ? WorkspaceTab::fromSplit(id, split->second)
                                : WorkspaceTab::single(id, route, snapshot.previewTabId == id));
  }
  if (restored.tabs.empty()) restored.tabs.push_back(WorkspaceTab::single(newId(), TabRoute::newTab()));
  // The first tab is the fallback when the stored active id is missing or names no restored tab.
  restored.activeTabId = restored.tabs.front().id();
  if (snapshot.activeTabId && ids.count(*snapshot.activeTabId)) restored.activeTabId = *snapshot.activeTabId;
  // The newest closed tabs are at the back, so a surplus of 3 skips the first 3.
  const std::size_t skip =
      snapshot.closed.size() > TabsState::kMaxClosed ? snapshot.closed.size() - TabsState::kMaxClosed : 0;
  restored.closed.assign(snapshot.closed.begin() + std::ptrdiff_t(skip), snapshot.closed.end());
  return restored;
}

// Shared with the running drain, so it survives a TabsPrefs destroyed during a write. The store is
// a bare pointer and must outlive that drain.
struct TabsPrefs::Queue {
  PreferenceStore* prefs = nullptr;
  std::optional<TabsSnapshot> next;
  bool running = false;
};

TabsPrefs::TabsPrefs(PreferenceStore& prefs) : prefs_(prefs), queue_(std::make_shared<Queue>()) {
  queue_->prefs = &prefs;
}

TabsPrefs::~TabsPrefs() = default;

// Saves made during a write replace each other: with 1 being written, 2 and then 3 leave only 3 to
// follow. Nothing is lost, as each snapshot is the whole arrangement.
void TabsPrefs::save(TabsSnapshot snapshot) {
  queue_->next = std::move(snapshot);
  if (queue_->running) return;
  // Set before the start, because the drain may finish at once and clear it.
  queue_->running = true;
  startDetached(drain(queue_), kTabsPrefsArea);
}

bool TabsPrefs::saving() const { return queue_->running; }

QCoro::Task<void> TabsPrefs::drain(std::shared_ptr<Queue> queue) {
  while (queue->next) {
    const TabsSnapshot snapshot = std::move(*queue->next);
    // Emptied before the wait: a moved-from optional still counts as set, and a reset afterwards
    // would discard a snapshot saved meanwhile.
    queue->next.reset();
    co_await write(*queue->prefs, snapshot);
  }
  // write() catches its own errors, so a failed write also gets here and later saves can start a
  // new drain.
  queue->running = false;
}

std::string TabsPrefs::openTabsText(const TabsSnapshot& snapshot) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [id, route] : snapshot.tabs) {
    nlohmann::ordered_json tab;
    tab["id"] = id;
    tab["location"] = route.toJson();
    if (snapshot.previewTabId == id) tab["preview"] = true;
    if (const auto split = snapshot.splits.find(id); split != snapshot.splits.end()) {
      tab["split"] = split->second.toJson();
    }
    list.push_back(std::move(tab));
  }
  return list.dump();
}

std::string TabsPrefs::closedTabsText(const TabsSnapshot& snapshot) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& closed : snapshot.closed) {
    nlohmann::ordered_json entry = closed.route.toJson();
    // The entry is the route's own object with the split added beside its keys; parse() reads the
    // route from the whole element.
    if (closed.split) entry["split"] = closed.split->toJson();
    list.push_back(std::move(entry));
  }
  return list.dump();
}

QCoro::Task<void> TabsPrefs::write(PreferenceStore& prefs, const TabsSnapshot& snapshot) {
  // GCC 12 destroys the temporaries of a co_await full-expression twice, so
  // each write is started in a statement of its own.
  try {
    // `snapshot` is a reference into the frame of drain(), which waits for this call. A throw
    // skips the remaining writes, so the stored texts may come from different saves.
    auto open = prefs.write(kOpenTabsKey, openTabsText(snapshot));
    co_await std::move(open);
    auto active = prefs.write(kActiveTabKey, snapshot.activeTabId.value_or(""));
    co_await std::move(active);
    auto closed = prefs.write(kClosedTabsKey, closedTabsText(snapshot));
    co_await std::move(closed);
  } catch (...) {
    DiagnosticLog::record(kTabsPrefsArea, std::current_exception());
  }
}

TabsSnapshot TabsPrefs::parse(const std::optional<std::string>& openTabs, const std::optional<std::string>& activeTab,
                              const std::optional<std::string>& closedTabs) {
  TabsSnapshot snapshot;
  std::set<std::string> ids;
  for (const auto& element : listOrEmpty(openTabs)) {
    if (!element.is_object()) continue;
    const auto id = element.find("id");
    if (id == element.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
    const auto location = element.find("location");
    auto route = location == element.end() ? std::nullopt : TabRoute::fromJson(*location);
    if (!route) continue;
    // The id is claimed only after the location proved usable, so a broken element does not block
    // a later one with the same id.
    const std::string tabId = id->get<std::string>();
    // The first element of an id wins with its split and preview flag.
    if (!ids.insert(tabId).second) continue;
    snapshot.tabs.emplace_back(tabId, std::move(*route));
    // A split that cannot be used does not cost the tab, which then opens as a single pane at its
    // location.
    const auto split = element.find("split");
    if (auto layout = split == element.end() ? std::nullopt : SplitLayout::fromJson(*split)) {
      snapshot.splits.emplace(tabId, std::move(*layout));
    } else if (const auto preview = element.find("preview");
               preview != element.end() && *preview == true && !snapshot.previewTabId) {
      // The first flagged tab wins, and a tab with a usable split is not considered.
      snapshot.previewTabId = tabId;
    }
  }
  for (const auto& element : listOrEmpty(closedTabs)) {
    auto route = TabRoute::fromJson(element);
    if (!route) continue;
    const auto split = element.find("split");
    snapshot.closed.push_back({std::move(*route), split == element.end() ? std::nullopt : SplitLayout::fromJson(*split)});
  }
  // Not compared with the tabs here; RestoredTabs::from does that.
  if (activeTab && !activeTab->empty()) snapshot.activeTabId = *activeTab;
  return snapshot;
}

QCoro::Task<TabsSnapshot> TabsPrefs::load() {
  try {
    auto readOpen = prefs_.read(kOpenTabsKey);
    const auto openTabs = co_await std::move(readOpen);
    auto readClosed = prefs_.read(kClosedTabsKey);
    const auto closedTabs = co_await std::move(readClosed);
    auto readActive = prefs_.read(kActiveTabKey);
    const auto activeTab = co_await std::move(readActive);
    co_return parse(openTabs, activeTab, closedTabs);
  } catch (...) {
    DiagnosticLog::record(kTabsPrefsArea, std::current_exception());
  }
  // After a failed read the empty snapshot becomes one new tab, so loading still completes.
  co_return TabsSnapshot{};
}

}  // namespace vellumo
