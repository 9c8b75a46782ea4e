#include "store/engine/bulk_write_upkeep.h"

#include <algorithm>

#include "store/engine/relaxed_commit.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

// The full-text tables' own default, kept when no setting is stored.
constexpr std::int64_t kDefaultAutomerge = 4;

std::string settingCommand(const std::string& table) {
  return "INSERT INTO " + table + " (" + table + ", rank) VALUES ('automerge', ?)";
}

std::int64_t storedAutomerge(SqlSession& session, const std::string& table) {
  const SqlRows rows = session.select("SELECT v FROM " + table + "_config WHERE k = 'automerge'");
  if (rows.empty()) return kDefaultAutomerge;
  return sqlToInteger(rows.front().at(0));
}

}  // namespace

const std::array<const char*, 2>& BulkWriteUpkeep::fullTextTables() {
  static const std::array<const char*, 2> tables{"search_words", "search_grams"};
  return tables;
}

BulkWriteUpkeep::BulkWriteUpkeep(SqlSession& session) : session_(session) {
  for (std::size_t i = 0; i < fullTextTables().size(); ++i) {
    const std::string table = fullTextTables()[i];
    automerge_[i] = storedAutomerge(session_, table);
    session_.execute(settingCommand(table), {std::int64_t{0}});
  }
}

void BulkWriteUpkeep::endTransaction() {
  // A savepoint makes the full-text tables write their pending terms now,
  // while merging is off; without that they would write them at the commit
  // under the setting given back below.
  session_.transaction([](SqlSession&) {});
  for (std::size_t i = 0; i < fullTextTables().size(); ++i) {
    session_.execute(settingCommand(fullTextTables()[i]), {automerge_[i]});
  }
}

bool BulkWriteUpkeep::step(SqlSession& session, int pages) {
  // A merge only rearranges an index's segments: one lost with the last
  // moments before a power failure leaves the index as it was before it,
  // whole. So its commit does not wait for the disk; the next commit that
  // does (any save) or the next checkpoint syncs it with the rest.
  const RelaxedCommit relaxed(session);
  const std::int64_t bounded = std::clamp(pages, 1, kMergePages);
  for (const char* table : fullTextTables()) {
    const std::int64_t before = session.totalChanges();
    const std::string name(table);
    session.execute("INSERT INTO " + name + " (" + name + ", rank) VALUES ('merge', ?)", {bounded});
    // The command counts one change when it finds nothing to merge.
    if (session.totalChanges() - before >= 2) return true;
  }
  return false;
}

}  // namespace vellumo
