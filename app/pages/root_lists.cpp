/*
 * Each holder subscribes in its constructor, and every result replaces its whole state, so
 * `groups` stays empty until the first one arrives. The base class is built before `watch_`, so
 * setState() has a state to work on.
 */
#include "pages/root_lists.h"

namespace vellumo {

TrashListHolder::TrashListHolder(AppDatabase& database)
    : watch_(TrashQueries::watchGroups(database, [this](std::vector<TrashGroup> groups) {
        setState({std::move(groups)});
      })) {}

ArchiveListHolder::ArchiveListHolder(AppDatabase& database)
    : watch_(ArchiveQueries::watchGroups(database, [this](std::vector<ArchiveGroup> groups) {
        setState({std::move(groups)});
      })) {}

RecentListHolder::RecentListHolder(AppDatabase& database)
    : watch_(RecentPages::watch(database, kLimit, [this](std::vector<RecentPage> pages) {
        setState({std::move(pages)});
      })) {}

}  // namespace vellumo
