// The state holders of the full-pane page lists: the trash and archive
// groups and the recently opened pages, newest first, kept current by a
// watched query for as long as the holder lives.
#pragma once

#include <optional>
#include <vector>

#include "platform/state_holder.h"
#include "store/engine/watched_query.h"
#include "store/pages/page.h"
#include "store/pages/page_list_queries.h"

namespace vellumo {

class AppDatabase;

// None while the first result is on its way ("loading").
template <typename Group>
struct RootListState {
  std::optional<std::vector<Group>> groups;
  friend bool operator==(const RootListState&, const RootListState&) = default;
};

class TrashListHolder : public StateHolder<RootListState<TrashGroup>> {
 public:
  // Borrows `database`, which must outlive this object.
  explicit TrashListHolder(AppDatabase& database);

 private:
  WatchSubscription watch_;
};

// The counts come with the roots, so a page that joins or leaves a group
// shows at once, even when the roots stay the same.
class ArchiveListHolder : public StateHolder<RootListState<ArchiveGroup>> {
 public:
  // Borrows `database`, which must outlive this object.
  explicit ArchiveListHolder(AppDatabase& database);

 private:
  WatchSubscription watch_;
};

// The most recently opened pages that are neither trashed, archived nor
// templates, newest visit first, then by uid. A page leaves the list when it
// goes to the trash and comes back when it is restored; its visit stays.
class RecentListHolder : public StateHolder<RootListState<RecentPage>> {
 public:
  static constexpr int kLimit = 50;

  // Borrows `database`, which must outlive this object.
  explicit RecentListHolder(AppDatabase& database);

 private:
  WatchSubscription watch_;
};

}  // namespace vellumo
