/*
 * Lets the user browse page levels or search for a destination, and records the chosen one as a
 * result. Starting collects the moving page's subtree, picks a first level and loads it; a load
 * reads a level, works out whether the page may go there and publishes both in one state change.
 * Loads and searches count generations separately, so a slow answer that has been overtaken is
 * dropped. Confirming moves nothing here: it remembers the destination and sets the result.
 */
#include "pages/move/move_page_controller.h"

#include <exception>

#include "log/diagnostic_log.h"
#include "platform/preference_store.h"
#include "store/pages/move_destinations.h"

namespace vellumo {
namespace {

constexpr const char* kMoveArea = "move";

// A page that can be browsed as a level: live, not archived, no entry and
// no template. A collection can be browsed; confirming into it is refused.
bool isBrowsableLevel(const std::optional<Page>& page) {
  return page && !page->isTrashed() && !page->isArchived() && !page->isEntry() && !page->isTemplate;
}

bool isListedDestination(const Page& page) {
  return !page.isTrashed() && !page.isArchived() && !page.isEntry() && !page.isTemplate;
}

}  // namespace

std::string toString(MoveToStatus status) {
  switch (status) {
    case MoveToStatus::loading: return "MoveToStatus.loading";
    case MoveToStatus::ready: return "MoveToStatus.ready";
    case MoveToStatus::error: return "MoveToStatus.error";
  }
  return {};
}

std::string toString(MoveBlock block) {
  switch (block) {
    case MoveBlock::intoItself: return "MoveBlock.intoItself";
    case MoveBlock::intoCollection: return "MoveBlock.intoCollection";
    case MoveBlock::alreadyHere: return "MoveBlock.alreadyHere";
  }
  return {};
}

std::optional<MoveBlock> MovePageController::blockFor(const std::optional<Page>& moving,
                                                      const std::optional<Page>& destination,
                                                      const std::set<std::string>& excluded) {
  if (!moving) return std::nullopt;
  // Checked first, so a collection inside the moving page's own subtree gives intoItself, not
  // intoCollection. The uid comparison covers the page itself even when `excluded` is empty.
  if (destination && (destination->uid == moving->uid || excluded.contains(destination->uid))) {
    return MoveBlock::intoItself;
  }
  if (destination && destination->isCollection()) return MoveBlock::intoCollection;
  // No uid means the top level on both sides: a page without a parent and no destination compare
  // equal and give alreadyHere, while a page under "p" may move to the top.
  const std::optional<std::string> here = destination ? std::optional(destination->uid) : std::nullopt;
  if (here == moving->parentUid) return MoveBlock::alreadyHere;
  return std::nullopt;
}

// Tries the last destination, then the page's present parent, and falls back to the top level when
// neither can be browsed. With "x" stored but archived, and a browsable parent "p", it returns
// "p".
QCoro::Task<std::optional<std::string>> MovePageController::firstLevel(const Page& moving) {
  std::optional<std::string> stored;
  try {
    stored = co_await scope().await([&] { return prefs_.read(kLastDestinationKey); });
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kMoveArea, "last_destination_unreadable", &error);
    stored.reset();
  }
  // The empty text is the top level, taken as it is.
  if (stored && stored->empty()) co_return std::nullopt;
  std::vector<std::optional<std::string>> candidates;
  if (stored) candidates.push_back(stored);
  candidates.push_back(moving.parentUid);
  for (const std::optional<std::string>& uid : candidates) {
    if (!uid) continue;
    std::optional<Page> page;
    try {
      page = co_await scope().await([&] { return pages_.page(*uid); });
    } catch (const std::exception& error) {
      DiagnosticLog::warn(kMoveArea, "level_unreadable", &error);
    }
    // A failed read leaves `page` empty, which fails this test and moves on to the next candidate.
    if (isBrowsableLevel(page)) co_return uid;
  }
  co_return std::nullopt;
}

QCoro::Task<void> MovePageController::send(MoveStarted event) {
  MovePageState next = state();
  next.moving = event.page;
  setState(std::move(next));
  try {
    // The subtree must be known before the level is loaded, because load() judges the destination
    // against excluded_.
    const std::vector<std::string> below = co_await scope().await([&] { return pages_.subtreeOf(event.page.uid); });
    excluded_ = std::set<std::string>(below.begin(), below.end());
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kMoveArea, "subtree_unreadable", &error);
    excluded_.clear();
  }
  const std::optional<std::string> first = co_await scope().await([&] { return firstLevel(event.page); });
  co_await scope().await([&] { return load(first); });
}

QCoro::Task<void> MovePageController::send(MoveToRowChosen event) {
  co_await scope().await([&] { return load(event.uid); });
}

QCoro::Task<void> MovePageController::send(MoveUp) {
  // At the top level there is no destination, so this loads the top level again.
  const std::optional<std::string> up = state().destination ? state().destination->parentUid : std::nullopt;
  co_await scope().await([&] { return load(up); });
}

QCoro::Task<void> MovePageController::load(std::optional<std::string> uid) {
  // Counted before the first wait. If load 2 starts while load 1 is still reading, load 1 returns
  // to find 1 != 2 and leaves the state alone.
  const int generation = ++loadGeneration_;
  std::optional<MoveLevel> level;
  bool failed = false;
  try {
    level = co_await scope().await([&] { return pages_.level(uid); });
    // A destination that is gone: the top level instead.
    if (!level && uid) level = co_await scope().await([&] { return pages_.level(std::nullopt); });
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kMoveArea, "level_failed", &error);
    failed = true;
  }
  if (generation != loadGeneration_) co_return;
  MovePageState next = state();
  if (failed || !level) {
    // Destination and children stay as they were; the error status keeps MoveConfirmed from acting
    // on them.
    next.status = MoveToStatus::error;
    setState(std::move(next));
    co_return;
  }
  next.status = MoveToStatus::ready;
  next.destination = level->page;
  next.breadcrumb = std::move(level->breadcrumb);
  next.children = std::move(level->children);
  next.blockReason = blockFor(next.moving, next.destination, excluded_);
  next.query.clear();
  next.results.clear();
  setState(std::move(next));
}

QCoro::Task<void> MovePageController::send(MoveQueryChanged event) {
  // Counted even for an empty text, so clearing the field also discards a search still running.
  const int generation = ++searchGeneration_;
  MovePageState typed = state();
  typed.query = event.text;
  if (event.text.isEmpty()) typed.results.clear();
  setState(std::move(typed));
  if (event.text.isEmpty()) co_return;
  SearchFilters filters;
  filters.addKind(SearchKind::page);
  filters.addKind(SearchKind::collection);
  filters.includeArchived = false;
  std::vector<MoveSearchResult> results;
  try {
    const std::vector<SearchResult> hits = co_await scope().await([&] { return search_(event.text, filters); });
    std::vector<std::string> uids;
    for (const SearchResult& hit : hits) {
      // Only title matches count; a hit without title ranges is passed over.
      if (hit.titleRanges.empty() || hit.archived) continue;
      uids.push_back(hit.pageUid);
      // The limit counts hits before the listing test below, so fewer than kMaxResults may remain.
      if (uids.size() == kMaxResults) break;
    }
    std::vector<DestinationWithPath> pages;
    if (!uids.empty()) pages = co_await scope().await([&] { return pages_.withPaths(uids); });
    for (DestinationWithPath& found : pages) {
      if (!isListedDestination(found.page)) continue;
      results.push_back({.page = std::move(found.page), .path = std::move(found.path)});
    }
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kMoveArea, "search_failed", &error);
    results.clear();
  }
  if (generation != searchGeneration_) co_return;
  MovePageState next = state();
  next.results = std::move(results);
  setState(std::move(next));
}

QCoro::Task<void> MovePageController::send(MoveConfirmed) {
  if (state().status != MoveToStatus::ready || state().blockReason) co_return;
  const std::optional<std::string> uid = state().destination ? std::optional(state().destination->uid) : std::nullopt;
  try {
    // The top level is stored as empty text, which firstLevel tells apart from a missing value. A
    // failed write is only logged, and the result is still set.
    co_await scope().await([&] { return prefs_.write(kLastDestinationKey, uid.value_or("")); });
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kMoveArea, "last_destination_unwritten", &error);
  }
  MovePageState next = state();
  next.result = MoveResult{uid};
  setState(std::move(next));
}

}  // namespace vellumo
