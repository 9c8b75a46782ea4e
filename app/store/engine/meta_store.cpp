/*
 * Keeps small key/value texts in the meta table. The task methods hand a closure to
 * `database_.run`, which lends it a session, and the closure calls the matching *In form, so each
 * statement is run from one place whether or not the caller already holds a session. `newestFirst`
 * touches no database: it orders a map such as `withPrefix` returns.
 */
#include "store/engine/meta_store.h"

#include <algorithm>

#include "store/engine/app_database.h"
#include "store/engine/store_json.h"

namespace vellumo {

namespace {
constexpr const char* kRead = "SELECT value FROM meta WHERE \"key\" = ?1";
constexpr const char* kWrite = "INSERT OR REPLACE INTO meta (\"key\", value) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM meta WHERE \"key\" = ?1";
// The first placeholder is the prefix length, the second the prefix: for "pos:" that is
// `substr("key", 1, 4) = 'pos:'`. Unlike LIKE, this has no wildcards and tells upper from lower
// case. substr counts characters and `size()` bytes, so the two agree only while the prefix is
// ASCII.
constexpr const char* kWithPrefix = "SELECT \"key\", value FROM meta WHERE substr(\"key\", 1, ?) = ?";
}  // namespace

std::optional<std::string> MetaStore::readIn(SqlSession& session, const std::string& key) {
  const SqlRows rows = session.select(kRead, {key});
  if (rows.empty()) return std::nullopt;
  return rows.front().text("value");
}

void MetaStore::writeIn(SqlSession& session, const std::string& key, const std::string& value) {
  session.execute(kWrite, {key, value});
}

void MetaStore::removeIn(SqlSession& session, const std::string& key) { session.execute(kDelete, {key}); }

std::map<std::string, std::string> MetaStore::withPrefixIn(SqlSession& session) {
  const std::string prefix = kPositionPrefix;
  std::map<std::string, std::string> out;
  for (const SqlRow& row : session.select(kWithPrefix, {static_cast<std::int64_t>(prefix.size()), prefix})) {
    out[row.text("key")] = row.text("value");
  }
  return out;
}

QCoro::Task<std::optional<std::string>> MetaStore::read(std::string key) {
  // GCC 12 destroys the temporaries of a co_await full-expression twice, so
  // the closure and the task are built in statements of their own.
  auto task = database_.run([key](SqlSession& session) { return readIn(session, key); });
  co_return co_await std::move(task);
}

QCoro::Task<void> MetaStore::write(std::string key, std::string value) {
  // The closure holds its own copies of key and value, so the job does not depend on this
  // coroutine's parameters.
  auto task = database_.run([key, value](SqlSession& session) { writeIn(session, key, value); });
  co_await std::move(task);
}

QCoro::Task<void> MetaStore::remove(std::string key) {
  auto task = database_.run([key](SqlSession& session) { removeIn(session, key); });
  co_await std::move(task);
}

QCoro::Task<std::map<std::string, std::string>> MetaStore::withPrefix() {
  auto task = database_.run([](SqlSession& session) { return withPrefixIn(session); });
  co_return co_await std::move(task);
}

// The map yields its keys in ascending order and the sort is stable, so equal times stay in key
// order. With t = 5 for "pos:a", 9 for "pos:b" and none for "pos:c", the result is "pos:b",
// "pos:a", "pos:c".
std::vector<std::string> MetaStore::newestFirst(const std::map<std::string, std::string>& positions) {
  std::vector<std::pair<std::int64_t, std::string>> keyed;
  for (const auto& [key, value] : positions) {
    const auto object = Json::decodeObjectOrEmpty(value);
    std::int64_t time = 0;
    if (auto t = object.find("t"); t != object.end() && t->is_number()) time = t->get<std::int64_t>();
    keyed.emplace_back(time, key);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> keys;
  for (auto& [time, key] : keyed) keys.push_back(std::move(key));
  return keys;
}

}  // namespace vellumo
