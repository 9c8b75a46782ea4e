// SidebarTreeController: the state holder behind one window's sidebar.
//
// It watches five queries (the tree, the pinned pages, the eight recent
// pages, the trashed roots and the archived roots) and remembers which tree
// nodes are expanded under the device preference "desktop_tree_expanded",
// a JSON array of page uids in ascending order. The tree query reads the
// top-level pages and the children of every expanded page, whether or not
// that page is itself shown; uids of pages that went away stay harmless.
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
// The tree view opened or closed a node.
struct SidebarNodeExpanded {
  std::string uid;
  bool expanded = false;
};

class SidebarTreeController : public StateHolder<SidebarTreeState> {
 public:
  static constexpr const char* kExpandedKey = "desktop_tree_expanded";
  static constexpr int kRecentLimit = 8;

  // Borrows both, which must outlive the controller.
  SidebarTreeController(AppDatabase& database, PreferenceStore& prefs);
  ~SidebarTreeController();

  QCoro::Task<void> send(SidebarLoadRequested event);
  QCoro::Task<void> send(SidebarNodeExpanded event);

  // Ends every subscription; nothing arrives afterwards.
  void close();

  // The stored expanded set: absent or empty text, text that is not JSON
  // and values that are not a list give an empty set; of a list only the
  // texts count.
  static std::set<std::string> decodeExpanded(const std::string& text);
  static std::string encodeExpanded(const std::set<std::string>& uids);

 private:
  void watchTree(const std::set<std::string>& expanded);
  // A query's result put into the state by `put` (state, result), while
  // this controller lives.
  template <typename Result, typename Put>
  std::function<void(Result)> arriving(Put put);
  QCoro::Task<std::set<std::string>> readExpanded();
  QCoro::Task<void> saveExpanded(std::set<std::string> uids);

  AppDatabase& database_;
  PreferenceStore& prefs_;
  WatchSubscription tree_, pinned_, recent_, trash_, archive_;
};

}  // namespace vellumo
