#include "store/pages/page_list_queries.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <unordered_set>

#include "store/engine/app_database.h"
#include "store/engine/db_time.h"
#include "store/engine/schema.h"

namespace vellumo {
namespace {

constexpr const char* kTrashGroups =
    "SELECT p.*, (SELECT COUNT(*) FROM pages c WHERE c.trash_root_uid = p.uid AND c.trashed_at IS NOT NULL) AS "
    "group_count FROM pages p WHERE p.trashed_at IS NOT NULL AND p.trash_root_uid = p.uid ORDER BY p.trashed_at "
    "DESC, p.uid";
constexpr const char* kArchiveRoots =
    "SELECT * FROM pages WHERE archived_at IS NOT NULL AND trashed_at IS NULL AND archive_root_uid = uid ORDER BY "
    "archived_at DESC, uid";
// The roots with their group counts in one result, so that a page joining
// or leaving a group changes the result too.
constexpr const char* kArchiveGroups =
    "SELECT p.*, (SELECT COUNT(*) FROM pages c WHERE c.archive_root_uid = p.uid AND c.archived_at IS NOT NULL) AS "
    "group_count FROM pages p WHERE p.archived_at IS NOT NULL AND p.trashed_at IS NULL AND p.archive_root_uid = p.uid "
    "ORDER BY p.archived_at DESC, p.uid";
constexpr const char* kArchiveGroupCount =
    "SELECT COUNT(*) AS n FROM pages WHERE archive_root_uid = ? AND archived_at IS NOT NULL";
// In the order of the pages_children index; readChildren orders equal keys
// by uid.
constexpr const char* kSidebarChildren =
    "SELECT * FROM pages WHERE parent_uid = ? AND pages.trashed_at IS NULL AND pages.archived_at IS NULL AND "
    "pages.collection_uid IS NULL AND pages.is_template = 0 ORDER BY sort_key";
// CROSS JOIN keeps the visits outside, newest first by page_visits_recent, so a
// read stops after its rows instead of probing the visits of every page.
constexpr const char* kRecentPages =
    "SELECT p.*, v.opened_at AS visit_opened_at FROM page_visits v CROSS JOIN pages p ON p.uid = v.page_uid WHERE "
    "p.trashed_at IS NULL AND p.archived_at IS NULL AND p.is_template = 0 ORDER BY v.opened_at DESC, p.uid LIMIT ?";
constexpr const char* kRecentlyVisited =
    "SELECT p.* FROM page_visits v CROSS JOIN pages p ON p.uid = v.page_uid WHERE p.trashed_at IS NULL AND p.archived_at "
    "IS NULL AND p.is_template = 0 ORDER BY v.opened_at DESC, p.uid LIMIT ?";
constexpr const char* kFavorites =
    "SELECT * FROM pages WHERE favorite_key IS NOT NULL AND trashed_at IS NULL AND archived_at IS NULL AND "
    "is_template = 0 ORDER BY favorite_key, uid";
constexpr const char* kPageByUid = "SELECT * FROM pages WHERE uid = ?";
constexpr const char* kCounts =
    "SELECT COALESCE(SUM(CASE WHEN kind = 'page' AND collection_uid IS NULL THEN 1 ELSE 0 END), 0) AS pages, "
    "COALESCE(SUM(CASE WHEN kind = 'collection' THEN 1 ELSE 0 END), 0) AS collections FROM pages WHERE trashed_at "
    "IS NULL AND is_template = 0";
constexpr const char* kLivePages = "SELECT * FROM pages WHERE trashed_at IS NULL ORDER BY sort_key, uid";
constexpr const char* kLiveCollections =
    "SELECT * FROM pages WHERE kind = 'collection' AND trashed_at IS NULL AND archived_at IS NULL ORDER BY title, uid";
constexpr const char* kAllAttachments = "SELECT * FROM attachments ORDER BY created_at, uid";
constexpr const char* kOldestPage = "SELECT min(created_at) AS m FROM pages";

std::vector<TrashGroup> readGroups(const SqlRows& rows) {
  return readEachRow(rows, [](const SqlRow& row) { return TrashGroup{Page::fromSql(row), row.integer("group_count")}; });
}

std::vector<ArchiveGroup> readArchiveGroups(const SqlRows& rows) {
  return readEachRow(rows,
                     [](const SqlRow& row) { return ArchiveGroup{Page::fromSql(row), row.integer("group_count")}; });
}

// Whether two runs of one statement gave the same rows.
bool sameRows(const SqlRows& a, const SqlRows& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t r = 0; r < a.size(); ++r) {
    const SqlRow& x = a[r];
    const SqlRow& y = b[r];
    if (x.size() != y.size() || (&x.names() != &y.names() && x.names() != y.names())) return false;
    for (std::size_t c = 0; c < x.size(); ++c) {
      if (!(x.at(c) == y.at(c))) return false;
    }
  }
  return true;
}

// What one run of a page list's watch gives: the decoded result, or word
// that the statement's rows are those of the last run. That word is equal to
// any run, so the watch drops it as it drops a result equal to the last one
// delivered.
template <typename T>
struct ListRun {
  bool unchanged = false;
  T result{};
  friend bool operator==(const ListRun& a, const ListRun& b) {
    return a.unchanged || b.unchanged || a.result == b.result;
  }
};

// Reads and decodes on the worker; the home thread gets records only, and
// only when they changed. Rows equal to the last run's are not decoded
// again: most re-runs after a write find their list as it was.
template <typename T>
WatchSubscription watchMapped(AppDatabase& database, WatchTables tables, const char* sql, SqlArgs args,
                              T (*map)(const SqlRows&), std::function<void(T)> onResult, WatchErrors onError = {}) {
  // The rows of the last run, touched only on the worker.
  auto lastRows = std::make_shared<std::optional<SqlRows>>();
  return database.watch<ListRun<T>>(
      std::move(tables),
      [sql, args = std::move(args), map, lastRows](SqlSession& session) {
        SqlRows rows = session.select(sql, args);
        if (*lastRows && sameRows(**lastRows, rows)) return ListRun<T>{.unchanged = true};
        ListRun<T> run{.result = map(rows)};
        *lastRows = std::move(rows);
        return run;
      },
      [onResult = std::move(onResult)](ListRun<T> run) { onResult(std::move(run.result)); }, std::move(onError));
}

// The sub-pages by sort key, then uid. The engine reads them in key order
// from the index; only equal keys (damaged or merged data) need ordering
// here, which spares the engine a sort of whole rows on every re-run.
std::vector<Page> readChildren(const SqlRows& rows) {
  std::vector<Page> pages = Page::fromSqlRows(rows);
  const auto byKeyThenUid = [](const Page& a, const Page& b) {
    return std::tie(a.sortKey, a.uid) < std::tie(b.sortKey, b.uid);
  };
  if (!std::is_sorted(pages.begin(), pages.end(), byKeyThenUid)) {
    std::sort(pages.begin(), pages.end(), byKeyThenUid);
  }
  return pages;
}

std::optional<Page> firstPage(const SqlRows& rows) {
  return rows.empty() ? std::nullopt : std::optional<Page>(Page::fromSql(rows[0]));
}

std::vector<RecentPage> readRecent(const SqlRows& rows) {
  return readEachRow(rows, [](const SqlRow& row) {
    return RecentPage{Page::fromSql(row), DbTime::fromMillis(row.integer("visit_opened_at"))};
  });
}

}  // namespace

WatchSubscription TrashQueries::watchGroups(AppDatabase& database, std::function<void(std::vector<TrashGroup>)> onResult,
                                           WatchErrors onError) {
  return watchMapped<std::vector<TrashGroup>>(database, {Schema::pages()}, kTrashGroups, {}, readGroups,
                                              std::move(onResult), std::move(onError));
}

std::vector<TrashGroup> TrashQueries::groups(SqlSession& session) { return readGroups(session.select(kTrashGroups)); }

WatchSubscription ArchiveQueries::watchRoots(AppDatabase& database, std::function<void(std::vector<Page>)> onResult,
                                            WatchErrors onError) {
  return watchMapped<std::vector<Page>>(database, {Schema::pages()}, kArchiveRoots, {}, &Page::fromSqlRows,
                                        std::move(onResult), std::move(onError));
}

WatchSubscription ArchiveQueries::watchGroups(AppDatabase& database,
                                             std::function<void(std::vector<ArchiveGroup>)> onResult) {
  return watchMapped<std::vector<ArchiveGroup>>(database, {Schema::pages()}, kArchiveGroups, {}, readArchiveGroups,
                                                std::move(onResult));
}

std::int64_t ArchiveQueries::countGroup(SqlSession& session, const std::string& rootUid) {
  return session.select(kArchiveGroupCount, {rootUid}).at(0).integer("n");
}

WatchSubscription SidebarQueries::watchChildren(AppDatabase& database, const std::string& parentUid,
                                                std::function<void(std::vector<Page>)> onResult) {
  return watchMapped<std::vector<Page>>(database, {Schema::pages()}, kSidebarChildren, {parentUid}, readChildren,
                                        std::move(onResult));
}

WatchSubscription SidebarQueries::watchFavorites(AppDatabase& database, std::function<void(std::vector<Page>)> onResult,
                                                WatchErrors onError) {
  return watchMapped<std::vector<Page>>(database, {Schema::pages()}, kFavorites, {}, &Page::fromSqlRows,
                                        std::move(onResult), std::move(onError));
}

WatchSubscription SidebarQueries::watchPage(AppDatabase& database, const std::string& uid,
                                            std::function<void(std::optional<Page>)> onResult) {
  return watchMapped<std::optional<Page>>(database, {Schema::pages()}, kPageByUid, {uid}, firstPage,
                                          std::move(onResult));
}

WatchSubscription RecentPages::watch(AppDatabase& database, int limit,
                                     std::function<void(std::vector<RecentPage>)> onResult, WatchErrors onError) {
  return watchMapped<std::vector<RecentPage>>(database, {Schema::pages(), Schema::pageVisits()}, kRecentPages,
                                              {std::int64_t{limit}}, readRecent, std::move(onResult), std::move(onError));
}

std::vector<Page> RecentPages::recentlyVisited(SqlSession& session, int limit) {
  return Page::fromSqlRows(session.select(kRecentlyVisited, {std::int64_t{limit}}));
}

std::pair<std::int64_t, std::int64_t> PageCounts::load(SqlSession& session) {
  const SqlRow row = session.select(kCounts).at(0);
  return {row.integer("pages"), row.integer("collections")};
}

std::vector<Page> LivePages::livePages(SqlSession& session) { return Page::fromSqlRows(session.select(kLivePages)); }

std::vector<Page> LivePages::liveCollections(SqlSession& session) { return Page::fromSqlRows(session.select(kLiveCollections)); }

std::vector<Attachment> LivePages::attachmentsOfLivePages(SqlSession& session) {
  std::unordered_set<std::string> live;
  for (const Page& page : livePages(session)) live.insert(page.uid);
  std::vector<Attachment> attachments;
  for (const SqlRow& row : session.select(kAllAttachments)) {
    Attachment attachment = Attachment::fromRow(AttachmentRow::map(row));
    if (live.contains(attachment.pageUid)) attachments.push_back(std::move(attachment));
  }
  return attachments;
}

QCoro::Task<std::optional<std::int64_t>> OldestPage::createdAt(AppDatabase& database) {
  return database.run([](SqlSession& session) -> std::optional<std::int64_t> {
    const SqlRows rows = session.select(kOldestPage);
    const SqlValue* oldest = rows.empty() ? nullptr : rows.front().find("m");
    if (!oldest || isNull(*oldest)) return std::nullopt;
    return rows.front().integer("m");
  });
}

bool RecentPage::samePages(const std::vector<RecentPage>& a, const std::vector<RecentPage>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RecentPage& x, const RecentPage& y) { return x.page.sameButChangeTimes(y.page); });
}

}  // namespace vellumo
