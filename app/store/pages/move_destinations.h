// MoveDestinations: the reads of the move-page dialog, each one awaited
// call on the database worker: the pages below a page, one level of the
// tree with the path to it, and pages with the titles above them.
//
// Only the listed levels are read, so stored parents that run in a circle
// cost no more than a proper tree (the path stops before a repeat).
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "store/pages/page.h"
#include "store/pages/page_tree_query.h"

namespace vellumo {

class AppDatabase;

// One level: the page (none for the top level), its ancestors root first,
// and the live pages directly under it that are neither entries nor
// templates.
struct MoveLevel {
  std::optional<Page> page;
  std::vector<Page> breadcrumb;
  std::vector<PageTreeItem> children;
};

// A page with the titles of its ancestors, root first, as stored.
struct DestinationWithPath {
  Page page;
  std::vector<std::string> path;
};

class MoveDestinations {
 public:
  // Borrows `database`, which must outlive this object and every read.
  explicit MoveDestinations(AppDatabase& database) : database_(database) {}
  MoveDestinations(const MoveDestinations&) = delete;
  MoveDestinations& operator=(const MoveDestinations&) = delete;
  virtual ~MoveDestinations() = default;

  // The uids of every page below `uid`, in any state.
  virtual QCoro::Task<std::vector<std::string>> subtreeOf(std::string uid);
  virtual QCoro::Task<std::optional<Page>> page(std::string uid);
  // The level under `uid` (none: the top level); none when `uid` names no
  // page.
  virtual QCoro::Task<std::optional<MoveLevel>> level(std::optional<std::string> uid);
  // The pages of `uids` that exist, in the order given, each with its path.
  virtual QCoro::Task<std::vector<DestinationWithPath>> withPaths(std::vector<std::string> uids);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
