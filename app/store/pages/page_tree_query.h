// The page tree, one level at a time: the live pages under a set of
// parents (and, when asked, the top-level pages), each with whether it has
// live sub-pages of its own and, for a collection, how many live entries it
// holds. The sidebar watches the roots with the children of its expanded
// pages; the move dialog reads one level at a time.
//
// Only the listed levels are read, never a whole subtree, so stored data
// whose parents run in a circle costs no more than a proper tree. The top
// level can be read as its first rows only, so a workspace of a hundred
// thousand top-level pages costs what the rows in sight cost: a run of the
// level from an offset, and the listed parents that are top-level pages
// wherever they stand, so what lies below them can be counted. The size of
// the whole level comes from its own count.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/shared_value.h"
#include "store/engine/sql_value.h"
#include "store/engine/watched_query.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;
class SqlSession;

struct PageTreeItem {
  Page page;
  // The page has a live sub-page that is neither an entry nor a template.
  bool hasChildren = false;
  // A collection's live entries (templates not counted); 0 for a page.
  std::int64_t entryCount = 0;
  // A top-level page read as a listed parent, outside the run of the level.
  bool outsideRun = false;
  friend bool operator==(const PageTreeItem&, const PageTreeItem&) = default;
};

// One result of the tree query, shared by all who hold it.
using PageTreeRows = SharedValue<std::vector<PageTreeItem>>;

struct PageTreeQuery {
  // The live pages whose parent is one of `parentUids`, and the top-level
  // ones too when `withRoots`; no parents and no roots read the top level.
  // By sort key, then uid.
  std::vector<std::string> parentUids;
  bool withRoots = false;
  // With the roots: only this many of them, in tree order, after skipping
  // the first `rootOffset`; the listed parents among the others come too.
  std::optional<std::int64_t> rootLimit;
  std::int64_t rootOffset = 0;

  // The statement; its rows come in no particular order (load() sorts).
  std::string sql() const;
  SqlArgs args() const;
  std::vector<PageTreeItem> load(SqlSession& session) const;
  // Runs again after every committed write to the pages; the worker keeps
  // the last result it posted to compare with, sharing it with the receiver.
  WatchSubscription watch(AppDatabase& database, std::function<void(PageTreeRows)> onResult,
                          WatchErrors onError = {}) const;

  // How many live top-level pages there are, and the same watched.
  static std::int64_t countRoots(SqlSession& session);
  static WatchSubscription watchRootCount(AppDatabase& database, std::function<void(std::int64_t)> onResult,
                                          WatchErrors onError = {});

  // Gives up each row as soon as its item is read.
  static std::vector<PageTreeItem> fromRows(SqlRows rows);
  // Puts rows in the tree's order: by sort key, then uid.
  static void sortRows(std::vector<PageTreeItem>& items);
};

}  // namespace vellumo
