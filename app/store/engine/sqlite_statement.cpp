#include "store/engine/sqlite_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "store/engine/sql_cursor.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {

namespace {
// Resets the statement when an execution ends, however it ends, so a cached
// statement never holds a read transaction open.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() { sqlite3_reset(stmt); }
};
}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::string sql,
                                 std::vector<std::string> writtenTables)
    : db_(db), stmt_(stmt), sql_(std::move(sql)), writtenTables_(std::move(writtenTables)) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::bind(const SqlArgs& args) {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (static_cast<int>(args.size()) != sqlite3_bind_parameter_count(stmt_)) {
    throw SqliteException(SQLITE_RANGE, "wrong number of arguments (" + std::to_string(args.size()) +
                                             ") for: " + sql_);
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    const SqlValue& value = args[i];
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(stmt_, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(stmt_, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      rc = sqlite3_bind_text64(stmt_, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(stmt_, index);
    }
    if (rc != SQLITE_OK) throw SqliteException::fromConnection(db_, rc, "bind");
  }
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqliteException::fromConnection(db_, rc, "step");
}

void SqliteStatement::takeNames() {
  const int count = sqlite3_column_count(stmt_);
  auto names = std::make_shared<std::vector<std::string>>();
  for (int i = 0; i < count; ++i) names->emplace_back(sqlite3_column_name(stmt_, i));
  std::vector<std::string_view> sorted(names->begin(), names->end());
  std::sort(sorted.begin(), sorted.end());
  uniqueNames_ = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  names_ = std::move(names);
}

void SqliteStatement::readValues(std::vector<SqlValue>& values) const {
  const auto count = static_cast<std::size_t>(sqlite3_column_count(stmt_));
  values.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The column's value read through its sqlite3_value: one call into
    // the engine a column instead of one for each question. The value is
    // not protected by a mutex, which a connection used on one thread at a
    // time does not need.
    sqlite3_value* cell = sqlite3_column_value(stmt_, static_cast<int>(i));
    SqlValue& value = values[i];
    switch (sqlite3_value_type(cell)) {
      case SQLITE_INTEGER: value = static_cast<std::int64_t>(sqlite3_value_int64(cell)); break;
      case SQLITE_FLOAT: value = sqlite3_value_double(cell); break;
      case SQLITE_NULL: value = SqlNull{}; break;
      default: {
        // Blobs never occur in this schema; they read as their bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(cell));
        if (auto* kept = std::get_if<std::string>(&value)) {
          kept->assign(text ? text : "", bytes);
        } else {
          value.emplace<std::string>(text ? text : "", bytes);
        }
      }
    }
  }
}

SqlRows SqliteStatement::collect() {
  ResetOnExit reset{stmt_};
  // Names are taken afresh per execution: a schema change re-prepares the
  // statement and may change its columns.
  names_.reset();
  SqlRows rows;
  while (step()) {
    if (!names_) takeNames();
    std::vector<SqlValue> values;
    readValues(values);
    rows.emplace_back(names_, std::move(values), uniqueNames_);
  }
  return rows;
}

void SqliteStatement::forEachRow(const std::function<void(SqlRow&)>& each) {
  ResetOnExit reset{stmt_};
  names_.reset();
  std::optional<SqlRow> row;
  while (step()) {
    if (!row) {
      takeNames();
      row.emplace(names_, std::vector<SqlValue>(), uniqueNames_);
    }
    readValues(row->values_);
    each(*row);
  }
}

void SqliteStatement::forEachCursor(const std::function<void(const SqlCursor&)>& each) {
  ResetOnExit reset{stmt_};
  // A cursor's whole-row reading takes the names afresh, as forEachRow does.
  names_.reset();
  const SqlCursor cursor(*this);
  while (step()) each(cursor);
}

void SqliteStatement::run() {
  ResetOnExit reset{stmt_};
  while (step()) {
  }
}

}  // namespace vellumo
