// MetaStore: workspace-bound key/value texts in the meta table.
//
// They travel with the database (backups, workspace swaps) and are never
// synced. The store catches nothing: a database error reaches the caller.
// The *In forms run inside a job that already holds a session.
#pragma once

#include <QCoroTask>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/engine/sql_session.h"

namespace vellumo {

class AppDatabase;

class MetaStore {
 public:
  // The prefix of reading positions ("pos:" + page uid).
  static constexpr const char* kPositionPrefix = "pos:";

  // Borrows `database`, which must outlive the store.
  explicit MetaStore(AppDatabase& database) : database_(database) {}
  MetaStore(const MetaStore&) = delete;
  MetaStore& operator=(const MetaStore&) = delete;

  QCoro::Task<std::optional<std::string>> read(std::string key);
  QCoro::Task<void> write(std::string key, std::string value);
  // Deleting a missing key is not an error.
  QCoro::Task<void> remove(std::string key);
  // Every reading position, by key.
  QCoro::Task<std::map<std::string, std::string>> withPrefix();

  static std::optional<std::string> readIn(SqlSession& session, const std::string& key);
  static void writeIn(SqlSession& session, const std::string& key, const std::string& value);
  static void removeIn(SqlSession& session, const std::string& key);
  static std::map<std::string, std::string> withPrefixIn(SqlSession& session);

  // The keys of `positions` newest first, by the whole number "t" of each
  // JSON value; a value that is not an object or has no "t" counts as 0.
  static std::vector<std::string> newestFirst(const std::map<std::string, std::string>& positions);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
