/*
 * Feeds the sidebar from six watched queries that all write into one SidebarTreeState. Loading
 * first reads the expanded uids from the preferences, then starts the tree query and the five list
 * and count queries. Expanding a node or moving the root window changes the state first and then
 * calls watchTree(), which builds a new query from that state. Failures of the preferences or of a
 * query are logged, and only a tree that has not yet shown rows turns them into a visible status.
 */
#include "pages/sidebar_tree_controller.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "json/stored_json.h"
#include "platform/preference_store.h"

namespace vellumo {
namespace {

constexpr const char* kSidebarArea = "sidebar";

void logFailure(std::exception_ptr error) { DiagnosticLog::record(kSidebarArea, std::move(error)); }

}  // namespace

// Without a default label, a compiler that checks switches over enums can point out a status added
// later. Loading leaves the switch and shares the final return.
std::string_view sidebarStatusName(SidebarStatus status) {
  switch (status) {
    case SidebarStatus::ready: return "ready";
    case SidebarStatus::failed: return "failed";
    case SidebarStatus::loading: break;
  }
  return "loading";
}

SidebarTreeController::SidebarTreeController(AppDatabase& database, PreferenceStore& prefs)
    : database_(database), prefs_(prefs) {}

SidebarTreeController::~SidebarTreeController() { close(); }

void SidebarTreeController::close() {
  // Names every watch that the load and watchTree() set; a new one has to be added here for
  // close() to stop it.
  for (WatchSubscription* watch : {&tree_, &rootCount_, &pinned_, &recent_, &trash_, &archive_}) watch->cancel();
}

// Tolerant of content but not of syntax: ["a",3,"b"] gives a and b, an object gives an empty set,
// and text that is not JSON throws, which readExpanded() catches and logs.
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

// A std::set iterates in sorted order, so the same uids give the same text whatever order they
// were expanded in.
std::string SidebarTreeController::encodeExpanded(const std::set<std::string>& uids) {
  return nlohmann::json(std::vector<std::string>(uids.begin(), uids.end())).dump();
}

// A failed read or unreadable text ends as an empty set, so the load still goes on, with all nodes
// collapsed.
QCoro::Task<std::set<std::string>> SidebarTreeController::readExpanded() {
  try {
    const std::optional<std::string> text = co_await scope().await([&] { return prefs_.read(kExpandedKey); });
    co_return text ? decodeExpanded(*text) : std::set<std::string>{};
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kSidebarArea, "expanded_unreadable", &error);
  }
  co_return std::set<std::string>{};
}

template <typename Result, typename Put>
std::function<void(Result)> SidebarTreeController::arriving(Put put) {
  // The state is copied when a result arrives, not when the watch starts, and `put` changes just
  // its own fields. The queries can therefore answer in any order: a root count of 12 is still
  // there after the pinned pages come in.
  return scope().bind([this, put](Result result) {
    SidebarTreeState s = state();
    put(s, std::move(result));
    setState(std::move(s));
  });
}

QCoro::Task<void> SidebarTreeController::send(SidebarLoadRequested) {
  std::set<std::string> expanded = co_await scope().await([&] { return readExpanded(); });
  SidebarTreeState next = state();
  next.expanded = expanded;
  // A limit above 0 also marks the load as done; until then SidebarRootsWanted is ignored.
  next.rootLimit = kRootPage;
  setState(std::move(next));
  watchTree(state());

  // A list whose query fails keeps what it showed last.
  rootCount_ = PageTreeQuery::watchRootCount(
      database_, arriving<std::int64_t>([](SidebarTreeState& s, std::int64_t count) { s.rootCount = count; }),
      logFailure);
  pinned_ = SidebarQueries::watchFavorites(
      database_, arriving<std::vector<Page>>([](SidebarTreeState& s, std::vector<Page> pages) { s.pinned = std::move(pages); }),
      logFailure);
  recent_ = RecentPages::watch(database_, kRecentLimit,
                               arriving<std::vector<RecentPage>>([](SidebarTreeState& s, std::vector<RecentPage> pages) {
                                 s.recent = std::move(pages);
                               }),
                               logFailure);
  trash_ = TrashQueries::watchGroups(
      database_,
      arriving<std::vector<TrashGroup>>([](SidebarTreeState& s, const std::vector<TrashGroup>& groups) {
        // Counts groups, not pages: a group adds 1 however many pages it holds.
        s.trashCount = static_cast<std::int64_t>(groups.size());
      }),
      logFailure);
  archive_ = ArchiveQueries::watchRoots(
      database_,
      arriving<std::vector<Page>>([](SidebarTreeState& s, const std::vector<Page>& roots) {
        s.archivedCount = static_cast<std::int64_t>(roots.size());
      }),
      logFailure);
}

// Asks for the children of the expanded pages plus one window of the root level. The status is not
// set back to loading, so the rows shown before stay until the new ones arrive.
void SidebarTreeController::watchTree(const SidebarTreeState& shown) {
  // Ends the previous query first, so that two queries with different windows or expanded sets do
  // not both feed `rows`.
  tree_.cancel();
  const PageTreeQuery query{.parentUids = {shown.expanded.begin(), shown.expanded.end()},
                            .withRoots = true,
                            .rootLimit = shown.rootLimit,
                            .rootOffset = shown.rootOffset};
  tree_ = query.watch(
      database_,
      arriving<PageTreeRows>([](SidebarTreeState& s, PageTreeRows rows) {
        // Set with every result, so a tree that had failed becomes ready once rows do arrive.
        s.status = SidebarStatus::ready;
        s.rows = std::move(rows);
      }),
      scope().bind([this](std::exception_ptr error) {
        logFailure(error);
        // Rows shown once stay; a tree that never came says so instead of
        // loading for ever.
        if (state().status == SidebarStatus::ready) return;
        SidebarTreeState s = state();
        s.status = SidebarStatus::failed;
        setState(std::move(s));
      }));
}

QCoro::Task<void> SidebarTreeController::send(SidebarNodeExpanded event) {
  std::set<std::string> expanded = state().expanded;
  // True only if the set really changed: expanding an open node or collapsing a closed one ends
  // here, with no new query and no write.
  const bool changed = event.expanded ? expanded.insert(event.uid).second : expanded.erase(event.uid) > 0;
  if (!changed) co_return;
  SidebarTreeState next = state();
  next.expanded = expanded;
  setState(std::move(next));
  watchTree(state());
  // Saved last, so the tree does not wait for the preferences. If saving fails, the node stays as
  // the user set it in this session.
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
    // The encoding runs inside the try as well: dump() throws on a uid that is not valid UTF-8,
    // and that is then logged like a failed write.
    co_await scope().await([&] { return prefs_.write(kExpandedKey, encodeExpanded(uids)); });
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kSidebarArea, "expanded_not_saved", &error);
  }
}

}  // namespace vellumo
