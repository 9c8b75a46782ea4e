// SidebarTreeController: the state holder behind one window's sidebar.
//
// It watches six queries (the tree, the number of top-level pages, the
// pinned pages, the eight recent pages, the trashed roots and the archived
// roots) and remembers which tree nodes are expanded under the device
// preference "desktop_tree_expanded", a JSON array of page uids in
// ascending order. The tree query reads a run of the top-level pages, the
// expanded top-level pages wherever they stand, and the children of every
// expanded page, whether or not that page is itself shown; uids of pages
// that went away stay harmless. The run is a few screens of rows that the
// view moves as it scrolls, so a start costs the same at a thousand
// top-level pages as at a hundred thousand, and a write re-reads only what
// is read.
//
// Each list is replaced by its query's next result; the status turns ready
// with the first tree result and stays so. Dropping the controller ends
// every subscription. UI thread only.
#pragma once

#include <QCoroTask>

#include <functional>
#include <set>
#include <string>

#include "pages/sidebar_tree_state.h"
#include "platform/state_holder.h"
#include "store/engine/watched_query.h"

namespace vellumo {

class AppDatabase;
class PreferenceStore;

// Posted once, right after the controller is made.
struct SidebarLoadRequested {};
// The view wants the run of top-level rows to start at `first`.
struct SidebarRootsWanted {
  std::int64_t first = 0;
};
// The tree view opened or closed a node.
struct SidebarNodeExpanded {
  std::string uid;
  bool expanded = false;
};

class SidebarTreeController : public StateHolder<SidebarTreeState> {
 public:
  static constexpr const char* kExpandedKey = "desktop_tree_expanded";
  static constexpr int kRecentLimit = 8;
  // The run of the top level read at once, a few screens' worth.
  static constexpr std::int64_t kRootPage = 200;

  // Borrows both, which must outlive the controller.
  SidebarTreeController(AppDatabase& database, PreferenceStore& prefs);
  ~SidebarTreeController();

  QCoro::Task<void> send(SidebarLoadRequested event);
  QCoro::Task<void> send(SidebarNodeExpanded event);
  void send(SidebarRootsWanted event);

  // Ends every subscription; nothing arrives afterwards.
  void close();

  // The stored expanded set: absent or empty text, text that is not JSON
  // and values that are not a list give an empty set; of a list only the
  // texts count.
  static std::set<std::string> decodeExpanded(const std::string& text);
  static std::string encodeExpanded(const std::set<std::string>& uids);

 private:
  void watchTree(const SidebarTreeState& state);
  // A query's result put into the state by `put` (state, result), while
  // this controller lives.
  template <typename Result, typename Put>
  std::function<void(Result)> arriving(Put put);
  QCoro::Task<std::set<std::string>> readExpanded();
  QCoro::Task<void> saveExpanded(std::set<std::string> uids);

  AppDatabase& database_;
  PreferenceStore& prefs_;
  WatchSubscription tree_, rootCount_, pinned_, recent_, trash_, archive_;
};

}  // namespace vellumo
