/*
 * Reads and writes rows of the pages table through the session it is given. Reads select whole
 * rows or short heads and turn them into Page values; writes turn a Page into checked arguments,
 * upsert them and then report the uids to sync. The column list ties the two halves of a write
 * together, since the statement and its arguments must agree on the order. Reads are static, while
 * writes need the store context for the report.
 */
#include "store/pages/page_store.h"

#include <unordered_set>

#include "store/engine/chunked.h"
#include "store/engine/db_time.h"
#include "store/engine/row_fields.h"
#include "store/engine/row_upsert.h"
#include "store/write/insert_validation.h"
#include "store/write/stored_sort_keys.h"
#include "store/engine/schema.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

// Every column in the table's order: the upsert and the values it binds.
constexpr const char* kPageColumns[] = {VELLUMO_PAGES_COLUMNS(VELLUMO_COLUMN_NAME)};
// Built once, on first use. The columns come from the same macro as kPageColumns, so a column
// added there reaches both the statement and the values bound to it.
const std::string& upsertPageSql() {
  static const std::string sql = upsertSql("pages", {VELLUMO_PAGES_COLUMNS(VELLUMO_COLUMN_NAME)}, "uid");
  return sql;
}

constexpr const char* kStoredPageByUid = "SELECT * FROM pages WHERE uid = ?";
constexpr const char* kPagesIn = "SELECT * FROM pages WHERE uid IN (";
// The columns chosen here must stay in the order headFromCursor reads them, as it goes by position
// and not by name.
const std::string kHeadsIn = std::string("SELECT ") + PageStore::kHeadColumns + " FROM pages p WHERE p.uid IN (";
// Starts from the children, so the page asked for is not part of its own subtree: with A over B
// over C, A gives B and C. UNION drops uids already found, which also ends the recursion should
// parent links form a loop. Trashed and archived pages are included.
constexpr const char* kSubtree =
    "WITH RECURSIVE tree(uid) AS (SELECT uid FROM pages WHERE parent_uid = ? UNION SELECT p.uid FROM pages p "
    "JOIN tree ON p.parent_uid = tree.uid) SELECT uid FROM tree";
constexpr const char* kTopLevelChildren = "SELECT * FROM pages WHERE parent_uid IS NULL ORDER BY sort_key, uid";
constexpr const char* kTopLevelLiveChildren =
    "SELECT * FROM pages WHERE parent_uid IS NULL AND trashed_at IS NULL ORDER BY sort_key, uid";
constexpr const char* kChildren = "SELECT * FROM pages WHERE parent_uid = ? ORDER BY sort_key, uid";
constexpr const char* kLiveChildren =
    "SELECT * FROM pages WHERE parent_uid = ? AND trashed_at IS NULL ORDER BY sort_key, uid";
// The callers pass at most the parent uid; the bound for the last placeholder is left to
// StoredSortKeys::highest. Trashed siblings take part, so a new key also lands after theirs.
constexpr const char* kMaxTopLevelKey =
    "SELECT MAX(sort_key) AS k FROM pages WHERE parent_uid IS NULL AND sort_key < ?";
constexpr const char* kMaxChildKey = "SELECT MAX(sort_key) AS k FROM pages WHERE parent_uid = ? AND sort_key < ?";
// Pages without a favourite key drop out by themselves, because comparing NULL with the bound is
// not true.
constexpr const char* kMaxFavoriteKey = "SELECT MAX(favorite_key) AS k FROM pages WHERE favorite_key < ?";
// Without an ORDER BY the rows come in no promised order; a caller that needs one has to sort.
constexpr const char* kTrashGroup = "SELECT * FROM pages WHERE trash_root_uid = ? AND trashed_at IS NOT NULL";
constexpr const char* kArchiveGroup = "SELECT * FROM pages WHERE archive_root_uid = ? AND archived_at IS NOT NULL";
constexpr const char* kTemplatesOf =
    "SELECT * FROM pages WHERE collection_uid = ? AND trashed_at IS NULL AND is_template = 1 ORDER BY sort_key, uid";



SqlArgs upsertArgs(const Page& page) {
  const ColumnMap columns = page.toCompanion().toColumns();
  // The check sees the row before any SQL runs. The page's text form is passed as a callable, so
  // it need not be built unless the check asks for it.
  InsertValidation::check(Schema::pages(), columns, true, [&page] { return page.toCompanion().toString(); });
  SqlArgs args;
  args.reserve(std::size(kPageColumns));
  // Follows kPageColumns and not the map's own order, because the arguments are matched to
  // placeholders by position. The map must hold an entry for every column, also for those whose
  // value is null.
  for (const char* name : kPageColumns) args.push_back(*findColumn(columns, name));
  return args;
}

}  // namespace

std::optional<Page> PageStore::pageByUid(SqlSession& session, const std::string& uid) {
  const SqlRows rows = session.select(kStoredPageByUid, {uid});
  if (rows.empty()) return std::nullopt;
  return Page::fromSql(rows.front());
}

namespace {

// Each uid once, in slices: the rows of `head` + the slice's placeholders,
// each read by `read`.
template <typename Read>
std::vector<Page> pagesIn(SqlSession& session, const std::string& head, const std::vector<std::string>& uids,
                          Read read) {
  // Duplicates go before slicing; otherwise a uid that fell into two slices would return its page
  // twice. Slicing limits how many values one statement binds.
  const std::vector<std::string> distinct = distinctUids(uids);
  std::vector<Page> pages;
  pages.reserve(distinct.size());
  for (const auto slice : chunked(distinct)) {
    session.scan(head + placeholders(slice.size()) + ")", SqlArgs(slice.begin(), slice.end()),
                 [&pages, &read](const SqlCursor& row) { pages.push_back(read(row)); });
  }
  return pages;
}

}  // namespace

std::vector<Page> PageStore::pagesByUids(SqlSession& session, const std::vector<std::string>& uids) {
  return pagesIn(session, kPagesIn, uids, [](const SqlCursor& row) { return Page::fromSql(row.row()); });
}

std::vector<Page> PageStore::headsByUids(SqlSession& session, const std::vector<std::string>& uids) {
  return pagesIn(session, kHeadsIn, uids, [](const SqlCursor& row) { return headFromCursor(row, 0); });
}

// Reads six columns from position `first` on, so a joined query may put its own columns in front:
// with first = 2 the title is column 5. All other fields keep their defaults, so a head must not
// be passed to the write methods, which store every column and would overwrite the rest of the
// row.
Page PageStore::headFromCursor(const SqlCursor& row, int first) {
  Page page;
  page.uid = row.text(first);
  page.kind = PageKinds::parse(row.text(first + 1));
  if (!row.isNull(first + 2)) page.collectionUid = std::string(row.text(first + 2));
  page.title = row.text(first + 3);
  page.editedAt = DbTime::fromMillis(row.integer(first + 4));
  if (!row.isNull(first + 5)) page.archivedAt = DbTime::fromMillis(row.integer(first + 5));
  return page;
}

std::vector<std::string> PageStore::subtreeUids(SqlSession& session, const std::string& uid) {
  std::vector<std::string> uids;
  for (const SqlRow& row : session.select(kSubtree, {uid})) uids.push_back(row.text("uid"));
  return uids;
}

std::vector<Page> PageStore::pagesChildren(SqlSession& session, const std::optional<std::string>& parentUid,
                                           bool includeTrashed) {
  // Top-level pages need statements of their own, since parent_uid = NULL matches no row in SQL.
  if (!parentUid) return Page::fromSqlRows(session.select(includeTrashed ? kTopLevelChildren : kTopLevelLiveChildren));
  return Page::fromSqlRows(session.select(includeTrashed ? kChildren : kLiveChildren, {*parentUid}));
}

std::optional<std::string> PageStore::maxSiblingSortKey(SqlSession& session,
                                                        const std::optional<std::string>& parentUid) {
  if (!parentUid) return StoredSortKeys::highest(session, kMaxTopLevelKey, {});
  return StoredSortKeys::highest(session, kMaxChildKey, {*parentUid});
}

std::optional<std::string> PageStore::maxFavoriteKey(SqlSession& session) {
  return StoredSortKeys::highest(session, kMaxFavoriteKey, {});
}

std::vector<Page> PageStore::trashGroupPages(SqlSession& session, const std::string& rootUid) {
  return Page::fromSqlRows(session.select(kTrashGroup, {rootUid}));
}

std::vector<Page> PageStore::archiveGroupPages(SqlSession& session, const std::string& rootUid) {
  return Page::fromSqlRows(session.select(kArchiveGroup, {rootUid}));
}

std::vector<Page> PageStore::templatesOf(SqlSession& session, const std::string& collectionUid) {
  return Page::fromSqlRows(session.select(kTemplatesOf, {collectionUid}));
}

// An upsert on uid, so a page whose uid already exists is overwritten. The sync report uses the
// same session and thus shares the outcome of the caller's transaction.
void PageStore::insertPage(SqlSession& session, const Page& page) const {
  session.execute(upsertPageSql(), upsertArgs(page));
  context_.enqueue(session, kEntity, {page.uid});
}

void PageStore::upsertPages(SqlSession& session, const std::vector<Page>& pages) const {
  // Returns before the batch and the report, so saving nothing does not enqueue an empty change.
  if (pages.empty()) return;
  std::vector<SqlArgs> rows;
  std::vector<std::string> uids;
  rows.reserve(pages.size());
  uids.reserve(pages.size());
  for (const Page& page : pages) {
    // Arguments for all pages are built before the batch starts, so a check that throws on any
    // page stops the call with no row written.
    rows.push_back(upsertArgs(page));
    uids.push_back(page.uid);
  }
  session.executeBatch(upsertPageSql(), rows);
  context_.enqueue(session, kEntity, uids);
}

}  // namespace vellumo
