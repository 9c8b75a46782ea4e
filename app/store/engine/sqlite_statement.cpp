#include "store/engine/sqlite_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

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

SqlRow SqliteStatement::currentRow() {
  const int count = sqlite3_column_count(stmt_);
  if (!names_) {
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < count; ++i) names->emplace_back(sqlite3_column_name(stmt_, i));
    std::vector<std::string_view> sorted(names->begin(), names->end());
    std::sort(sorted.begin(), sorted.end());
    uniqueNames_ = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    names_ = std::move(names);
  }
  std::vector<SqlValue> values;
  values.reserve(count);
  for (int i = 0; i < count; ++i) {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i))); break;
      case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(stmt_, i)); break;
      case SQLITE_NULL: values.emplace_back(SqlNull{}); break;
      default: {
        // Blobs never occur in this schema; they read as their bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        values.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(stmt_, i)));
      }
    }
  }
  return SqlRow(names_, std::move(values), uniqueNames_);
}

SqlRows SqliteStatement::collect() {
  ResetOnExit reset{stmt_};
  // Names are taken afresh per execution: a schema change re-prepares the
  // statement and may change its columns.
  names_.reset();
  SqlRows rows;
  while (step()) rows.push_back(currentRow());
  return rows;
}

void SqliteStatement::run() {
  ResetOnExit reset{stmt_};
  while (step()) {
  }
}

}  // namespace vellumo
