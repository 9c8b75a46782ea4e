#include "pages/sidebar_tree_controller.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagnostics/diagnostic_log.h"
#include "json/stored_json.h"
#include "platform/preference_store.h"

namespace vellumo {
namespace {

constexpr const char* kSidebarArea = "sidebar";

}  // namespace

std::string_view sidebarStatusName(SidebarStatus status) {
  return status == SidebarStatus::ready ? "ready" : "loading";
}

SidebarTreeController::SidebarTreeController(AppDatabase& database, PreferenceStore& prefs)
    : database_(database), prefs_(prefs) {}

SidebarTreeController::~SidebarTreeController() { close(); }

void SidebarTreeController::close() {
  for (WatchSubscription* watch : {&tree_, &rootCount_, &pinned_, &recent_, &trash_, &archive_}) watch->cancel();
}

std::set<std::string> SidebarTreeController::decodeExpanded(const std::string& text) {
  std::set<std::string> uids;
  if (text.empty()) return uids;
  const nlohmann::ordered_json value = StoredJson::read(text);
  if (value.is_discarded()) throw std::invalid_argument("the expanded pages are not JSON");
  if (!value.is_array()) return uids;
  for (const auto& element : value) {
    if (element.is_string()) uids.insert(element.get<std::string>());
  }
  return uids;
}

std::string SidebarTreeController::encodeExpanded(const std::set<std::string>& uids) {
  return nlohmann::json(std::vector<std::string>(uids.begin(), uids.end())).dump();
}

QCoro::Task<std::set<std::string>> SidebarTreeController::readExpanded() {
  try {
    const std::optional<std::string> text = co_await scope().await([&] { return prefs_.read(kExpandedKey); });
    co_return text ? decodeExpanded(*text) : std::set<std::string>{};
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kSidebarArea, "expanded_unreadable", &error);
  }
  co_return std::set<std::string>{};
}

QCoro::Task<void> SidebarTreeController::send(SidebarLoadRequested) {
  std::set<std::string> expanded = co_await scope().await([&] { return readExpanded(); });
  SidebarTreeState next = state();
  next.expanded = expanded;
  next.rootLimit = kRootPage;
  setState(std::move(next));
  watchTree(state());

  const TaskScope& live = scope();
  rootCount_ = PageTreeQuery::watchRootCount(database_, live.bind([this](std::int64_t count) {
    SidebarTreeState s = state();
    s.rootCount = count;
    setState(std::move(s));
  }));
  pinned_ = SidebarQueries::watchFavorites(database_, live.bind([this](std::vector<Page> pages) {
    SidebarTreeState s = state();
    s.pinned = std::move(pages);
    setState(std::move(s));
  }));
  recent_ = RecentPages::watch(database_, kRecentLimit, live.bind([this](std::vector<RecentPage> pages) {
    SidebarTreeState s = state();
    s.recent = std::move(pages);
    setState(std::move(s));
  }));
  trash_ = TrashQueries::watchGroups(database_, live.bind([this](std::vector<TrashGroup> groups) {
    SidebarTreeState s = state();
    s.trashCount = static_cast<std::int64_t>(groups.size());
    setState(std::move(s));
  }));
  archive_ = ArchiveQueries::watchRoots(database_, live.bind([this](std::vector<Page> roots) {
    SidebarTreeState s = state();
    s.archivedCount = static_cast<std::int64_t>(roots.size());
    setState(std::move(s));
  }));
}

void SidebarTreeController::watchTree(const SidebarTreeState& shown) {
  tree_.cancel();
  const PageTreeQuery query{.parentUids = {shown.expanded.begin(), shown.expanded.end()},
                            .withRoots = true,
                            .rootLimit = shown.rootLimit,
                            .rootOffset = shown.rootOffset};
  tree_ = query.watch(database_, scope().bind([this](PageTreeRows rows) {
    SidebarTreeState s = state();
    s.status = SidebarStatus::ready;
    s.rows = std::move(rows);
    setState(std::move(s));
  }));
}

QCoro::Task<void> SidebarTreeController::send(SidebarNodeExpanded event) {
  std::set<std::string> expanded = state().expanded;
  const bool changed = event.expanded ? expanded.insert(event.uid).second : expanded.erase(event.uid) > 0;
  if (!changed) co_return;
  SidebarTreeState next = state();
  next.expanded = expanded;
  setState(std::move(next));
  watchTree(state());
  co_await scope().await([&] { return saveExpanded(expanded); });
}

void SidebarTreeController::send(SidebarRootsWanted event) {
  // Before the first load there is no query to move; the load reads the
  // start of the level anyway.
  const std::int64_t first = std::max<std::int64_t>(0, event.first);
  if (state().rootLimit == 0 || first == state().rootOffset) return;
  SidebarTreeState next = state();
  next.rootOffset = first;
  setState(std::move(next));
  watchTree(state());
}

QCoro::Task<void> SidebarTreeController::saveExpanded(std::set<std::string> uids) {
  try {
    co_await scope().await([&] { return prefs_.write(kExpandedKey, encodeExpanded(uids)); });
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kSidebarArea, "expanded_not_saved", &error);
  }
}

}  // namespace vellumo
