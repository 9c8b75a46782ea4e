/*
 * Keeps the pages of an export in a SQLite database instead of in memory, along with where their
 * files, attachments and contents were written. Pages go in through add(), and finish() then works
 * out their groups, ranks and parent marks. After that the groups can be walked and setRecord()
 * notes each file's folder and name. Whether a name is shared is counted lazily, before the next
 * look-up that reports it. commit() makes the state visible to Readers, which look pages up over
 * their own read-only connections. Writes to the pages first stop the one walk that may still be
 * reading them.
 */
#include "export/export_page_index.h"

#include "export/export_targets.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <system_error>

#include "export/export_names.h"
#include "export/export_spaces.h"
#include "store/engine/sql_cursor.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {
namespace {

// The SQL below repeats these bits as plain numbers (flags & 1, flags & 2), so both must change
// together. An archived collection is stored as 3.
constexpr std::int64_t kArchived = 1;
constexpr std::int64_t kCollection = 2;
constexpr std::int64_t kCollectionTemplate = 4;

// grp holds the id of the parent page, 0 for the root group or -1 for the archive group; the ids
// SQLite assigns here start at 1, so the three cannot collide. name stays NULL until setRecord,
// and that NULL is what marks a page without a file.
constexpr const char* kSchema[] = {
    "CREATE TABLE pages (id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, parent_uid TEXT, title TEXT NOT NULL, "
    "sort_key TEXT NOT NULL, flags INTEGER NOT NULL, grp INTEGER, rank INTEGER, name TEXT, folder TEXT, "
    "folder_key TEXT, name_key TEXT, shared INTEGER NOT NULL DEFAULT 0, parent INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE attachments (uid TEXT PRIMARY KEY, path TEXT NOT NULL) WITHOUT ROWID",
    "CREATE TABLE contents (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, path TEXT NOT NULL)",
};

// A page starts in the group it has without a parent among the pages:
// the archive group when it is archived, else the root group.
constexpr const char* kAdd =
    "INSERT OR IGNORE INTO pages (uid, parent_uid, title, sort_key, flags, rank, grp) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, CASE WHEN (?5 & 1) = 0 THEN 0 ELSE -1 END)";
// A page whose parent is among the pages joins the parent's group, unless
// the page is archived and the parent is not.
constexpr const char* kGroups =
    "UPDATE pages SET grp = CASE WHEN (pages.flags & 1) = 0 OR (parent.flags & 1) = 1 THEN parent.id ELSE -1 END "
    "FROM pages AS parent WHERE pages.parent_uid IS NOT NULL AND parent.uid = pages.parent_uid";
// SQLite compares text byte by byte by default, as the comparison in add() does, so ranks given
// here and ranks given while adding follow the same order.
constexpr const char* kRanks =
    "UPDATE pages SET rank = ranked.n FROM "
    "(SELECT id, row_number() OVER (ORDER BY sort_key, uid) AS n FROM pages) AS ranked WHERE pages.id = ranked.id";
// Marks the pages that have at least one page in their group. The test grp > 0 leaves out the root
// and archive groups, which belong to no page.
constexpr const char* kParents = "UPDATE pages SET parent = 1 WHERE id IN (SELECT grp FROM pages WHERE grp > 0)";
// With rank as the second column, a group is read in order without sorting, and kNextParent can
// start right after a given rank.
constexpr const char* kGroupIndex = "CREATE INDEX pages_by_group ON pages (grp, rank)";
// Pages without a record stay out of this index. SQLite can still use it for kNamesIn, because an
// equality test on folder_key already rules out NULL.
constexpr const char* kFolderIndex = "CREATE INDEX pages_by_folder ON pages (folder_key) WHERE folder_key IS NOT NULL";
// Covers the columns that kFind reads. id need not be listed: it is the rowid, which every index
// entry carries anyway.
constexpr const char* kLinkIndex =
    "CREATE INDEX IF NOT EXISTS pages_for_links ON pages (uid, title, flags, rank, name, folder, shared)";
constexpr const char* kNameIndex = "CREATE INDEX IF NOT EXISTS pages_by_name ON pages (name_key)";

// entryAt and setEntry read these columns by number, and kFindAll repeats them with the table
// name, so a change of order has to be made in all of these places.
#define VELLUMO_ENTRY_COLUMNS "SELECT id, uid, title, flags, rank, name, folder, shared FROM pages "
constexpr const char* kFind = VELLUMO_ENTRY_COLUMNS "WHERE uid = ?1";
constexpr const char* kGroup = VELLUMO_ENTRY_COLUMNS "WHERE grp = ?1 ORDER BY rank";
constexpr const char* kNextParent =
    VELLUMO_ENTRY_COLUMNS "WHERE grp = ?1 AND rank > ?2 AND parent = 1 ORDER BY rank LIMIT 1";
// Has no LIMIT on purpose: RecordedWalk keeps the statement open and takes one row from it per
// call.
constexpr const char* kNextRecorded = VELLUMO_ENTRY_COLUMNS "WHERE id > ?1 AND name IS NOT NULL ORDER BY id";
#undef VELLUMO_ENTRY_COLUMNS
// json_each turns one bound JSON array into rows, so a single prepared statement serves any number
// of uids. A uid without a page gives no row, and one listed twice gives two.
constexpr const char* kFindAll =
    "SELECT pages.id, pages.uid, pages.title, pages.flags, pages.rank, pages.name, pages.folder, pages.shared "
    "FROM json_each(?1) AS wanted JOIN pages ON pages.uid = wanted.value";
constexpr const char* kSize = "SELECT count(*) FROM pages";
constexpr const char* kPosition = "SELECT id FROM pages WHERE uid = ?1";
constexpr const char* kCollections = "SELECT uid FROM pages WHERE (flags & 2) != 0 ORDER BY id";
// A recorded collection counts twice: three recorded pages, one of them a collection, make 4. The
// coalesce is there because sum over no rows is NULL.
constexpr const char* kFileCount =
    "SELECT count(*) + coalesce(sum((flags & 2) != 0), 0) FROM pages WHERE name IS NOT NULL";
constexpr const char* kSetRecord = "UPDATE pages SET name = ?2, folder = ?3, folder_key = ?4, name_key = ?5 WHERE id = ?1";
constexpr const char* kNamesIn = "SELECT name_key FROM pages WHERE folder_key = ?1";
constexpr const char* kNameCount = "SELECT count(*) FROM pages WHERE name_key = ?1";
// Rewrites every page, so a name that is no longer shared falls back to 0. Records named "Note"
// and "note" share one key and both get 1, whatever their folders; a page without a record would
// compare to NULL, which coalesce turns into 0.
constexpr const char* kCountNames =
    "UPDATE pages SET shared = coalesce(name_key IN "
    "(SELECT name_key FROM pages WHERE name_key IS NOT NULL GROUP BY name_key HAVING count(*) > 1), 0)";
// The first path given for an attachment stays; a later one for the same uid is ignored.
constexpr const char* kSetAttachment = "INSERT OR IGNORE INTO attachments (uid, path) VALUES (?1, ?2)";
constexpr const char* kAttachment = "SELECT path FROM attachments WHERE uid = ?1";
constexpr const char* kContent = "SELECT path FROM contents WHERE key = ?1";
// Unlike with attachments, a repeated key breaks the UNIQUE constraint here, so contentPath is to
// be asked before adding.
constexpr const char* kAddContent = "INSERT INTO contents (key, path) VALUES (?1, ?2)";
constexpr const char* kNextContent = "SELECT id, key, path FROM contents WHERE id > ?1 ORDER BY id LIMIT 1";

// The view points into memory SQLite owns and ends with the next step or reset of the statement,
// so callers copy it. A NULL column reads as empty text.
std::string_view textAt(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The caller owns the statement and must finalize it. The persistent flag tells SQLite that it
// will be kept and reused for a long time.
sqlite3_stmt* prepare(SqliteConnection& db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) throw SqliteException::fromConnection(db.handle(), rc, std::string("prepare ") + sql);
  return statement;
}

// The entry of the row a statement of the entry's columns stands on.
ExportPageIndex::Entry entryAt(sqlite3_stmt* statement) {
  ExportPageIndex::Entry found;
  found.at = sqlite3_column_int64(statement, 0);
  found.uid = textAt(statement, 1);
  found.title = textAt(statement, 2);
  const std::int64_t flags = sqlite3_column_int64(statement, 3);
  found.archived = (flags & kArchived) != 0;
  found.collection = (flags & kCollection) != 0;
  found.collectionTemplate = (flags & kCollectionTemplate) != 0;
  found.rank = sqlite3_column_int64(statement, 4);
  // The name alone decides whether there is a record, since setRecord writes name and folder
  // together. An empty folder is a valid one: the root.
  if (sqlite3_column_type(statement, 5) != SQLITE_NULL) {
    found.record = ExportRecord{std::string(textAt(statement, 5)), std::string(textAt(statement, 6))};
  }
  found.sharesName = sqlite3_column_int64(statement, 7) != 0;
  return found;
}

// Binds `text` where it lies: it must stay there until the statement is
// reset. An empty view binds the empty text, never NULL.
void bindText(sqlite3_stmt* statement, int at, std::string_view text) {
  sqlite3_bind_text(statement, at, text.data() == nullptr ? "" : text.data(), static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

// Runs a write whose arguments are bound, then lets go of them.
void runBound(sqlite3* db, sqlite3_stmt* statement, const char* sql) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  // Cleared parameters read as NULL, and add() relies on that: it leaves parameter 2 unbound for a
  // page without a parent, which would otherwise inherit the parent of the page added before.
  sqlite3_clear_bindings(statement);
  if (rc != SQLITE_DONE) throw SqliteException::fromConnection(db, rc, std::string("step ") + sql);
}

// Runs a prepared kFind for one uid. The entry is copied out before the reset ends the row, and
// the parameter is set to NULL afterwards because it only borrowed the caller's text. A found row
// is turned into SQLITE_DONE so that one test at the end catches the failures.
std::optional<ExportPageIndex::Entry> findIn(SqliteConnection& db, sqlite3_stmt* statement, std::string_view uid) {
  sqlite3_reset(statement);
  int rc = sqlite3_bind_text(statement, 1, uid.data(), static_cast<int>(uid.size()), SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  std::optional<ExportPageIndex::Entry> found;
  if (rc == SQLITE_ROW) {
    found = entryAt(statement);
    rc = SQLITE_DONE;
  }
  sqlite3_reset(statement);
  sqlite3_bind_null(statement, 1);
  if (rc != SQLITE_DONE) throw SqliteException::fromConnection(db.handle(), rc, std::string("step ") + kFind);
  return found;
}

void check(sqlite3* db, int rc, const char* sql) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw SqliteException::fromConnection(db, rc, std::string("step ") + sql);
  }
}

// The page of a row into `entry`, every field replaced; the texts are
// copied into the storage the entry has.
void setEntry(const SqlCursor& row, ExportPageIndex::Entry& entry) {
  entry.at = row.integer(0);
  entry.uid.assign(row.text(1));
  entry.title.assign(row.text(2));
  const std::int64_t flags = row.integer(3);
  entry.archived = (flags & kArchived) != 0;
  entry.collection = (flags & kCollection) != 0;
  entry.collectionTemplate = (flags & kCollectionTemplate) != 0;
  entry.rank = row.integer(4);
  if (row.isNull(5)) {
    entry.record.reset();
  } else {
    if (!entry.record) entry.record.emplace();
    entry.record->name.assign(row.text(5));
    entry.record->folder.assign(row.text(6));
  }
  entry.sharesName = row.integer(7) != 0;
}

ExportPageIndex::Entry entryOf(const SqlCursor& row) {
  ExportPageIndex::Entry entry;
  setEntry(row, entry);
  return entry;
}

// Keeps the first row and ignores later ones; no row gives an empty result. The entry is copied
// inside the callback, while the cursor still stands on its row.
std::optional<ExportPageIndex::Entry> firstEntry(SqliteConnection& db, const char* sql, const SqlArgs& args) {
  std::optional<ExportPageIndex::Entry> found;
  SqliteStatement& statement = db.statement(sql);
  statement.bind(args);
  statement.forEachCursor([&found](const SqlCursor& row) {
    if (!found) found = entryOf(row);
  });
  return found;
}

std::optional<std::string> firstText(SqliteConnection& db, const char* sql, const SqlArgs& args) {
  std::optional<std::string> found;
  SqliteStatement& statement = db.statement(sql);
  statement.bind(args);
  statement.forEachCursor([&found](const SqlCursor& row) {
    if (!found) found = std::string(row.text(0));
  });
  return found;
}

// Gives 0 when there is no row and the last value when there are several; its callers pass count
// queries, which return exactly one row.
std::int64_t firstInteger(SqliteConnection& db, const char* sql, const SqlArgs& args = {}) {
  std::int64_t found = 0;
  SqliteStatement& statement = db.statement(sql);
  statement.bind(args);
  statement.forEachCursor([&found](const SqlCursor& row) { found = row.integer(0); });
  return found;
}

void run(SqliteConnection& db, const char* sql, const SqlArgs& args = {}) {
  SqliteStatement& statement = db.statement(sql);
  statement.bind(args);
  statement.run();
}

}  // namespace

ExportPageIndex::ExportPageIndex() {
  // The empty name is a private database the engine keeps in its cache
  // and spills to a temporary file of its own.
  db_ = std::make_unique<SqliteConnection>(std::filesystem::path(), SqliteConnection::Mode::readWriteCreate);
  open();
}

ExportPageIndex::ExportPageIndex(const std::filesystem::path& file) {
  std::error_code ignored;
  // The tables are created without IF NOT EXISTS, so a database left at this path has to go first.
  std::filesystem::remove(file, ignored);
  db_ = std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::readWriteCreate);
  open();
}

ExportPageIndex::~ExportPageIndex() = default;
// A move leaves the connection at its heap address, so the raw handle that the walk holds still
// points to it.
ExportPageIndex::ExportPageIndex(ExportPageIndex&&) noexcept = default;
ExportPageIndex& ExportPageIndex::operator=(ExportPageIndex&&) noexcept = default;

void ExportPageIndex::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// The order matters: SQLite does not let synchronous change inside a transaction, so it is set
// before BEGIN, and a statement can be prepared only once the tables it names exist.
void ExportPageIndex::open() {
  // Nothing here outlives the export: nothing is synced, and it is all
  // written inside one transaction.
  db_->execute("PRAGMA synchronous = OFF");
  for (const char* statement : kSchema) db_->execute(statement);
  db_->execute("BEGIN");
  find_.reset(prepare(*db_, kFind));
  add_.reset(prepare(*db_, kAdd));
  setRecord_.reset(prepare(*db_, kSetRecord));
  recorded_ = std::make_unique<RecordedWalk>(*db_);
}

ExportPageIndex::RecordedWalk::RecordedWalk(SqliteConnection& db)
    : db_(db.handle()), statement_(prepare(db, kNextRecorded)) {}

// Returns the first recorded page with an id above `after`. When `after` is the page returned
// last, the open statement just steps on; otherwise it is reset and searches anew. With records at
// ids 1, 3 and 7, next(0) searches and gives 1, next(1) steps to 3, and if a write stops the walk,
// next(3) searches again and gives 7.
std::optional<ExportPageIndex::Entry> ExportPageIndex::RecordedWalk::next(Position after) {
  sqlite3_stmt* statement = statement_.get();
  if (at_ != after) {
    sqlite3_reset(statement);
    check(db_, sqlite3_bind_int64(statement, 1, after), kNextRecorded);
  }
  const int rc = sqlite3_step(statement);
  check(db_, rc, kNextRecorded);
  if (rc == SQLITE_ROW) {
    Entry found = entryAt(statement);
    at_ = found.at;
    return found;
  }
  // Forgetting the position at the end makes a later call search again, so it also finds records
  // set in the meantime.
  stop();
  return std::nullopt;
}

// Ends the open read, so that a write does not change pages under a statement still standing on
// them. The walk loses nothing by it, because next() can resume from its argument.
void ExportPageIndex::RecordedWalk::stop() {
  sqlite3_reset(statement_.get());
  at_.reset();
}

void ExportPageIndex::add(const Facts& facts) {
  const std::string_view title = facts.title;
  const std::size_t leading = ExportSpaces::leading(title);
  // A title of spaces alone is handled apart: its spaces would count as both leading and trailing,
  // and the subtraction would wrap below zero. Otherwise "  Plan " has 2 leading and 1 trailing of
  // 7 characters, which leaves the 4 of "Plan".
  const std::string_view trimmed = leading == title.size()
                                       ? std::string_view()
                                       : title.substr(leading, title.size() - leading - ExportSpaces::trailing(title));
  const std::int64_t flags = (facts.archived ? kArchived : 0) | (facts.collection ? kCollection : 0) |
                             (facts.collectionTemplate ? kCollectionTemplate : 0);
  // Pages mostly come in their order already; their ranks are then the
  // order of adding and need not be sorted out at the end.
  if (inOrder_ && added_ > 0) {
    // Equal sort keys are ordered by uid, as in kRanks. Once a page comes out of order, as with
    // the keys a, c, b, inOrder_ stays false and finish() ranks all pages again.
    const int keys = facts.sortKey.compare(lastSortKey_);
    inOrder_ = keys > 0 || (keys == 0 && facts.uid > lastUid_);
  }
  lastSortKey_.assign(facts.sortKey);
  lastUid_.assign(facts.uid);
  ++added_;
  recorded_->stop();
  sqlite3_stmt* add = add_.get();
  bindText(add, 1, facts.uid);
  if (!facts.parentUid.empty()) bindText(add, 2, facts.parentUid);
  bindText(add, 3, trimmed);
  bindText(add, 4, facts.sortKey);
  sqlite3_bind_int64(add, 5, flags);
  sqlite3_bind_int64(add, 6, added_);
  runBound(db_->handle(), add, kAdd);
}

// To be called once, after the last add(): the indexes are created without IF NOT EXISTS. Groups
// come before parent marks, which are read from grp, and the indexes come last so that the bulk
// updates need not maintain them. For example, page B under page A with id 1 gets group 1, and A
// is then marked as a parent; if only B is archived, it goes to group -1 instead.
void ExportPageIndex::finish() {
  recorded_->stop();
  run(*db_, kGroups);
  if (!inOrder_) run(*db_, kRanks);
  run(*db_, kParents);
  run(*db_, kGroupIndex);
  run(*db_, kFolderIndex);
}

std::size_t ExportPageIndex::size() const { return static_cast<std::size_t>(firstInteger(*db_, kSize)); }

void ExportPageIndex::forEachCollection(const std::function<void(const std::string&)>& each) const {
  SqliteStatement& statement = db_->statement(kCollections);
  statement.bind({});
  statement.forEachCursor([&each](const SqlCursor& row) { each(std::string(row.text(0))); });
}

std::optional<ExportPageIndex::Entry> ExportPageIndex::find(std::string_view uid) const {
  // Brings the shared marks up to date first, so the entry's sharesName reflects the records set
  // so far.
  countNamesIfChanged();
  return findIn(*db_, find_.get(), uid);
}

std::optional<ExportPageIndex::Position> ExportPageIndex::positionOf(std::string_view uid) const {
  std::optional<Position> found;
  SqliteStatement& statement = db_->statement(kPosition);
  statement.bind({std::string(uid)});
  statement.forEachCursor([&found](const SqlCursor& row) { found = row.integer(0); });
  return found;
}

void ExportPageIndex::forEachInGroup(Position group, const std::function<void(const Entry&)>& each) const {
  SqliteStatement& statement = db_->statement(kGroup);
  statement.bind({group});
  statement.forEachCursor([&each](const SqlCursor& row) { each(entryOf(row)); });
}

// Steps through the pages of a group that have pages below them, in rank order: the caller passes
// the rank of the last result, or 0 to start, as ranks begin at 1.
std::optional<ExportPageIndex::Entry> ExportPageIndex::nextParentInGroup(Position group, std::int64_t after) const {
  return firstEntry(*db_, kNextParent, {group, after});
}

void ExportPageIndex::setRecord(Position at, const ExportRecord& record) {
  recorded_->stop();
  // The keys are kept in locals because bindText only borrows their bytes until runBound has
  // finished. For the root folder the key is bound as empty text, not NULL, so root names are in
  // the folder index too.
  const std::string folderKey = ExportNames::lowerCase(record.folder);
  const std::string nameKey = ExportNames::lowerCase(record.name);
  sqlite3_stmt* set = setRecord_.get();
  sqlite3_bind_int64(set, 1, at);
  bindText(set, 2, record.name);
  bindText(set, 3, record.folder);
  bindText(set, 4, folderKey);
  bindText(set, 5, nameKey);
  runBound(db_->handle(), set, kSetRecord);
  // The shared marks are only flagged as stale here, so a thousand records set in a row cost one
  // recount, not a thousand.
  namesChanged_ = true;
}

// The key must already be in lower case, as it is compared as given. The names handed out are
// lower-case keys as well.
void ExportPageIndex::forEachNameIn(const std::string& folderKey,
                                    const std::function<void(const std::string&)>& each) const {
  SqliteStatement& statement = db_->statement(kNamesIn);
  statement.bind({folderKey});
  statement.forEachCursor([&each](const SqlCursor& row) { each(std::string(row.text(0))); });
}

int ExportPageIndex::nameCount(std::string_view name) const {
  return static_cast<int>(firstInteger(*db_, kNameCount, {ExportNames::lowerCase(name)}));
}

// Each recount updates the whole pages table, so switching back and forth between setRecord and
// find is costly; it is cheaper to set many records and then look up.
void ExportPageIndex::countNamesIfChanged() const {
  if (!namesChanged_) return;
  recorded_->stop();
  run(*db_, kNameIndex);
  run(*db_, kCountNames);
  namesChanged_ = false;
}

std::optional<ExportPageIndex::Entry> ExportPageIndex::nextRecorded(Position after) const {
  // Comes before the step because a recount stops the walk, which then resumes after the page
  // given.
  countNamesIfChanged();
  return recorded_->next(after);
}

std::size_t ExportPageIndex::fileCount() const { return static_cast<std::size_t>(firstInteger(*db_, kFileCount)); }

void ExportPageIndex::setAttachmentPath(std::string_view attachmentUid, std::string_view path) {
  run(*db_, kSetAttachment, {std::string(attachmentUid), std::string(path)});
}

std::optional<std::string> ExportPageIndex::attachmentPath(std::string_view attachmentUid) const {
  return firstText(*db_, kAttachment, {std::string(attachmentUid)});
}

std::optional<std::string> ExportPageIndex::contentPath(std::string_view key) const {
  return firstText(*db_, kContent, {std::string(key)});
}

void ExportPageIndex::addContent(std::string_view key, std::string_view path) {
  run(*db_, kAddContent, {std::string(key), std::string(path)});
}

// Walks the contents in the order they were added: the caller passes the id of the last one, or 0
// to start, and gets nothing after the last.
std::optional<ExportPageIndex::Content> ExportPageIndex::nextContent(std::int64_t after) const {
  std::optional<Content> found;
  SqliteStatement& statement = db_->statement(kNextContent);
  statement.bind({after});
  statement.forEachCursor([&found](const SqlCursor& row) {
    if (!found) found = Content{row.integer(0), std::string(row.text(1)), std::string(row.text(2))};
  });
  return found;
}

void ExportPageIndex::commit() {
  // A Reader takes the shared marks as stored and cannot recount them, so they have to be right
  // before the commit.
  countNamesIfChanged();
  // What a link reads of its target, in the order of the uids: a look-up
  // then reads this index alone.
  recorded_->stop();
  run(*db_, kLinkIndex);
  db_->execute("COMMIT");
  // Opens the next transaction at once, so that later writes are again grouped and wait for the
  // next commit().
  db_->execute("BEGIN");
}

// Adds up the connection's page cache and its prepared statements. The peak values SQLite also
// reports are not used.
std::size_t ExportPageIndex::memoryBytes() const {
  int used = 0;
  int highest = 0;
  sqlite3_db_status(db_->handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
  int statements = 0;
  sqlite3_db_status(db_->handle(), SQLITE_DBSTATUS_STMT_USED, &statements, &highest, 0);
  return static_cast<std::size_t>(used) + static_cast<std::size_t>(statements);
}

// A Reader sees only what has been committed, so commit() has to come before it is opened on the
// file.
ExportPageIndex::Reader::Reader(const std::filesystem::path& file)
    : db_(std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::readOnly)) {
  // One read transaction for all its look-ups: each statement would
  // otherwise lock the file and read its header again.
  db_->execute("BEGIN");
  find_.reset(prepare(*db_, kFind));
  recorded_ = std::make_unique<RecordedWalk>(*db_);
}

std::optional<ExportPageIndex::Entry> ExportPageIndex::Reader::find(std::string_view uid) {
  return findIn(*db_, find_.get(), uid);
}

void ExportPageIndex::Reader::findAll(const std::vector<std::string_view>& uids, ExportTargets& into) {
  if (uids.empty()) return;
  SqliteStatement& statement = db_->statement(kFindAll);
  // The replace handler keeps dump from throwing when a uid is not valid UTF-8.
  statement.bind({nlohmann::json(uids).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  statement.forEachCursor([&into](const SqlCursor& row) { setEntry(row, into.add()); });
  // The query has no ORDER BY, so the rows arrive in whatever order SQLite picks and are put in
  // order here.
  into.sort();
}

ExportPageIndex::Reader::~Reader() = default;

std::optional<ExportPageIndex::Entry> ExportPageIndex::Reader::nextRecorded(Position after) {
  return recorded_->next(after);
}

}  // namespace vellumo
