// The page tree the sidebar benchmarks share: 10,000 pages, 20 at the top
// level and eight sub-pages below each page in turn, every hundredth page a
// collection, with the first 300 pages expanded. The tree query then reads
// the 20 top-level pages and the 2,400 children of the expanded ones.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_tree_query.h"

#include "../store/bench_support.h"
#include "support/page_tree_reference.h"

namespace vellumo::bench {

constexpr int kTreePages = 10000;
constexpr int kTreeRoots = 20;
constexpr int kTreeFanOut = 8;
constexpr int kTreeExpanded = 300;

inline std::string treeUid(long n) {
  // Built by appending, which GCC 12 does not misreport as an overflow.
  const std::string digits = std::to_string(n);
  std::string text(1, '1');
  text.append(31 - digits.size(), '0');
  text += digits;
  return text;
}

struct TreeWorld {
  std::filesystem::path folder;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<BareConnection> bare;
  // The sidebar's query with the expanded pages and the top level; its
  // plain form (one select, SQLite's ORDER BY) and the statement the query
  // runs, each to be stepped bare.
  PageTreeQuery query;
  std::string sql;
  std::string querySql;
  std::vector<BareConnection::Arg> args;

  explicit TreeWorld(const char* name) : folder(runFolder(name)) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "db.sqlite");
    finish(db->transaction([](SqlSession& s) { fill(s); }));
    bare = std::make_unique<BareConnection>(folder / "db.sqlite");
    query.withRoots = true;
    for (long i = 0; i < kTreeExpanded; ++i) {
      query.parentUids.push_back(treeUid(i));
      args.emplace_back(treeUid(i));
    }
    sql = testing::pageTreeReferenceSql(query.parentUids, query.withRoots);
    querySql = query.sql();
  }
  ~TreeWorld() {
    bare.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }
  TreeWorld(const TreeWorld&) = delete;
  TreeWorld& operator=(const TreeWorld&) = delete;

  static void fill(SqlSession& s) {
    std::vector<SqlArgs> rows;
    for (long p = 0; p < kTreePages; ++p) {
      const SqlValue parent = p < kTreeRoots ? SqlValue(SqlNull{}) : SqlValue(treeUid((p - kTreeRoots) / kTreeFanOut));
      rows.push_back({treeUid(p), parent, std::string(p % 100 == 0 ? "collection" : "page"), numbered("Seite ", p),
                      numbered("a", p)});
    }
    s.executeBatch("INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                   "VALUES (?, ?, ?, ?, ?, 1, 1, 1, 'h')",
                   rows);
  }
};

}  // namespace vellumo::bench
