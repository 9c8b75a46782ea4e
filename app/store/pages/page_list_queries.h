// The page lists the screens show: the trash, the archive, the sub-pages,
// the recent and pinned pages, and the one-shot reads of export, telemetry
// and the pickers.
//
// A watched query delivers a fresh result on the calling thread now and
// after every committed write to the tables it reads (pages; the recent
// pages also page_visits) that changed the result; keep the subscription for
// as long as results are wanted. Rows are decoded on the database worker; a
// result whose rows cannot be read is logged under "store" and skipped. The one-shot reads run on the database worker on the session
// passed in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "store/write/attachment_store.h"
#include "store/pages/page.h"
#include "store/engine/watched_query.h"

namespace vellumo {

class AppDatabase;
class SqlSession;

// The root of a trash group and how many trashed pages the group holds,
// the root included.
struct TrashGroup {
  Page root;
  std::int64_t groupCount = 0;
  friend bool operator==(const TrashGroup&, const TrashGroup&) = default;
};

// The root of an archive group and how many archived pages it holds, the
// root included.
struct ArchiveGroup {
  Page root;
  std::int64_t groupCount = 0;
  friend bool operator==(const ArchiveGroup&, const ArchiveGroup&) = default;
};

struct RecentPage {
  Page page;
  Page::Time openedAt{};
  friend bool operator==(const RecentPage&, const RecentPage&) = default;
  // The same pages in the same order, whatever their times of change and
  // of opening: what a list of their titles shows.
  static bool samePages(const std::vector<RecentPage>& a, const std::vector<RecentPage>& b);
};

struct TrashQueries {
  // Newest trashed first, then by uid.
  static WatchSubscription watchGroups(AppDatabase& database, std::function<void(std::vector<TrashGroup>)> onResult,
                                       WatchErrors onError = {});
  static std::vector<TrashGroup> groups(SqlSession& session);
};

struct ArchiveQueries {
  // The roots of the archive groups that are not in the trash, newest first.
  static WatchSubscription watchRoots(AppDatabase& database, std::function<void(std::vector<Page>)> onResult,
                                      WatchErrors onError = {});
  // The same roots with their group counts, newest first.
  static WatchSubscription watchGroups(AppDatabase& database, std::function<void(std::vector<ArchiveGroup>)> onResult);
  static std::int64_t countGroup(SqlSession& session, const std::string& rootUid);
};

struct SidebarQueries {
  // The live sub-pages of a page: no entries, templates, trashed or
  // archived pages; by sort key, then uid.
  static WatchSubscription watchChildren(AppDatabase& database, const std::string& parentUid,
                                         std::function<void(std::vector<Page>)> onResult);
  // The pinned pages that are live and no templates, by favourite key.
  static WatchSubscription watchFavorites(AppDatabase& database, std::function<void(std::vector<Page>)> onResult,
                                          WatchErrors onError = {});
  // One page, or none once it is gone.
  static WatchSubscription watchPage(AppDatabase& database, const std::string& uid,
                                     std::function<void(std::optional<Page>)> onResult);
};

struct RecentPages {
  // The `limit` most recently visited pages that are live, not archived and
  // no templates (the limit applies after that filter).
  static WatchSubscription watch(AppDatabase& database, int limit, std::function<void(std::vector<RecentPage>)> onResult,
                                 WatchErrors onError = {});
  static std::vector<Page> recentlyVisited(SqlSession& session, int limit);
};

struct PageCounts {
  // (plain pages that are no entries, collections); trashed pages and
  // templates are not counted, archived ones are. (0, 0) when empty.
  static std::pair<std::int64_t, std::int64_t> load(SqlSession& session);
};

struct OldestPage {
  // When the oldest page row was made, trashed ones included, in
  // milliseconds since the epoch; none without pages.
  static QCoro::Task<std::optional<std::int64_t>> createdAt(AppDatabase& database);
};

struct LivePages {
  // Every page not in the trash (archived pages, entries and templates
  // included), by sort key, then uid.
  static std::vector<Page> livePages(SqlSession& session);
  // The collections neither trashed nor archived, by title, then uid.
  static std::vector<Page> liveCollections(SqlSession& session);
  // The attachments of the live pages, by creation time, then uid.
  static std::vector<Attachment> attachmentsOfLivePages(SqlSession& session);
};

}  // namespace vellumo
