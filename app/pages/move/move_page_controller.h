// MovePageController: the state of the move-page dialog. The user browses
// the tree one level at a time or searches pages by title; a level that
// cannot take the page says why, and confirming remembers the destination
// ("move_last_destination") and hands it back. It moves nothing itself.
//
// Every failure is logged under "move" and never shown: a failed start
// falls back, a failed load shows the error status, a failed search shows
// no results. Results of a load or search that a newer one replaced are
// dropped, as is everything arriving after the controller is gone.
#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pages/move_result.h"
#include "platform/state_holder.h"
#include "search/search_filters.h"
#include "search/search_repository.h"
#include "store/pages/page.h"
#include "store/pages/page_tree_query.h"

namespace vellumo {

class MoveDestinations;
class PreferenceStore;

enum class MoveToStatus { loading, ready, error };
// In order of precedence.
enum class MoveBlock { intoItself, intoCollection, alreadyHere };
std::string toString(MoveToStatus status);
std::string toString(MoveBlock block);

struct MoveSearchResult {
  Page page;
  std::vector<std::string> path;  // ancestors' titles, root first, as stored
  friend bool operator==(const MoveSearchResult&, const MoveSearchResult&) = default;
};

struct MovePageState {
  MoveToStatus status = MoveToStatus::loading;
  std::optional<Page> moving;
  std::optional<Page> destination;  // none: the top level
  std::vector<Page> breadcrumb;     // the destination's ancestors, root first
  std::vector<PageTreeItem> children;
  std::optional<MoveBlock> blockReason;
  QString query;
  std::vector<MoveSearchResult> results;
  std::optional<MoveResult> result;  // set once confirmed
  friend bool operator==(const MovePageState&, const MovePageState&) = default;
};

struct MoveStarted {
  Page page;
};
struct MoveToRowChosen {
  std::optional<std::string> uid;  // none: the top level
};
struct MoveUp {};
struct MoveQueryChanged {
  QString text;
};
struct MoveConfirmed {};

// The title search: every result for the text under the filters.
using MoveSearch = std::function<QCoro::Task<std::vector<SearchResult>>(QString text, SearchFilters filters)>;

class MovePageController : public StateHolder<MovePageState> {
 public:
  static constexpr const char* kLastDestinationKey = "move_last_destination";
  static constexpr std::size_t kMaxResults = 30;

  // Borrows `pages` and `prefs`, which must outlive this object.
  MovePageController(MoveDestinations& pages, PreferenceStore& prefs, MoveSearch search)
      : pages_(pages), prefs_(prefs), search_(std::move(search)) {}

  QCoro::Task<void> send(MoveStarted event);
  QCoro::Task<void> send(MoveToRowChosen event);
  QCoro::Task<void> send(MoveUp event);
  QCoro::Task<void> send(MoveQueryChanged event);
  QCoro::Task<void> send(MoveConfirmed event);

  // Why `destination` (none: the top level) cannot take `moving`, given
  // the uids below the moving page.
  static std::optional<MoveBlock> blockFor(const std::optional<Page>& moving, const std::optional<Page>& destination,
                                           const std::set<std::string>& excluded);

 private:
  QCoro::Task<void> load(std::optional<std::string> uid);
  QCoro::Task<std::optional<std::string>> firstLevel(const Page& moving);

  MoveDestinations& pages_;
  PreferenceStore& prefs_;
  MoveSearch search_;
  std::set<std::string> excluded_;
  int loadGeneration_ = 0;
  int searchGeneration_ = 0;
};

}  // namespace vellumo
