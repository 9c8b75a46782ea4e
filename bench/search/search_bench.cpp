// Search over a generated workspace (GeneratedWorkspace: 100,000 pages and
// 1,000,000 blocks of eight languages by default): p50 and p95 of
// SearchRepository for every typed prefix of six words, a common word, a
// rare word, two words, a substring, a two-character CJK query (one that
// many blocks hold, one that none does), a collection
// filter and an edited-since filter, each against its bare statement in the
// same run: the same folded query straight at the full-text tables, "MATCH
// ... ORDER BY bm25 LIMIT 30" (joined to its pages only when the query is
// filtered, as the filter needs them; the trigram table asked too where the
// words find few rows, as the search does), or for a short CJK token the
// very statements over the index of short CJK pieces that the search runs
// (titles, then block texts, joined to their live pages, with the columns
// the search reads, 200 rows at most: nothing is ranked there, so no
// cheaper form does the same work). The bare
// statements run through the SQLite C API itself on the same connection,
// each prepared once, as the search's own statements are.
// The bare figure covers only the matched rows: no grouping, page reads,
// highlights, snippets or mention results, all of which ours includes.
//
// VELLUMO_BENCH_PAGES and VELLUMO_BENCH_BLOCKS set a smaller size;
// VELLUMO_BENCH_ROUNDS (default 20) the timed runs of each query;
// VELLUMO_BENCH_SAMPLES names a JSON file that gets every timed run of each
// query, in milliseconds, and the generated file's path (the comparison
// with another notes app in joplin_compare.py reads both). The
// generated file is cached under the build folder (VELLUMO_BENCH_CACHE moves
// it), keyed by the generator's version and the sizes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "search/search_hit_queries.h"
#include "model/search_text/search_query.h"
#include "search/search_repository.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_connection.h"
#include "workspace/generated_workspace.h"

#include "../store/bench_support.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;

WorkspaceShape shape() {
  WorkspaceShape out;
  out.pages = bench::sizeFromEnv("VELLUMO_BENCH_PAGES", out.pages, 100);
  out.blocks = bench::sizeFromEnv("VELLUMO_BENCH_BLOCKS", out.blocks, 1000);
  out.longPageBlocks = std::min(out.longPageBlocks, out.blocks / (2 * out.longPages));
  return out;
}

int rounds() { return bench::sizeFromEnv("VELLUMO_BENCH_ROUNDS", 20, 1); }

// Bumped whenever the generated content changes, so a cached file of an
// older generator is never reused.
constexpr int kGeneratorVersion = 4;

std::filesystem::path cacheFile(const WorkspaceShape& s) {
  std::filesystem::path folder = VELLUMO_BENCH_CACHE_DIR;
  if (const char* dir = std::getenv("VELLUMO_BENCH_CACHE")) folder = dir;
  return folder / ("search-v" + std::to_string(kGeneratorVersion) + "-" + std::to_string(s.pages) + "-" +
                   std::to_string(s.blocks) + ".sqlite");
}

// The generated workspace is kept between runs: it is written under a
// temporary name and renamed once complete, so an interrupted generation
// is never taken for a finished one.
struct Workspace {
  std::unique_ptr<AppDatabase> database;

  Workspace() {
    const WorkspaceShape s = shape();
    const std::filesystem::path file = cacheFile(s);
    if (!std::filesystem::exists(file)) {
      std::filesystem::create_directories(file.parent_path());
      std::filesystem::path partial = file;
      partial += ".partial";
      std::filesystem::remove(partial);
      std::fprintf(stderr, "generating %d pages and %d blocks into %s...\n", s.pages, s.blocks, file.c_str());
      const auto start = std::chrono::steady_clock::now();
      {
        auto building = AppDatabase::openInBackground(partial);
        finish(building->transaction([s](SqlSession& session) { GeneratedWorkspace::write(session, s); }));
        finish(building->closeQuietly());
      }
      std::filesystem::remove(std::filesystem::path(partial.string() + "-wal"));
      std::filesystem::remove(std::filesystem::path(partial.string() + "-shm"));
      std::filesystem::rename(partial, file);
      std::fprintf(stderr, "generated in %.0f s\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    database = AppDatabase::openInBackground(file);
  }
  ~Workspace() { finish(database->closeQuietly()); }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
};

std::unique_ptr<Workspace> world;
std::map<std::string, std::vector<double>> samples;

enum class Filter { none, collection, editedLastWeek };

struct QueryCase {
  std::string name;
  std::string query;
  Filter filter = Filter::none;
  // The typed prefixes are summarised by their length.
  int typedLength = 0;
};

// Every prefix of the typed words, by code points, as typed.
std::vector<QueryCase> typedPrefixes() {
  std::vector<QueryCase> out;
  for (const std::string& word : GeneratedWorkspace::typedWords()) {
    const QString text = QString::fromStdString(word);
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i].isHighSurrogate()) continue;
      ++length;
      const std::string prefix = text.left(i + 1).toStdString();
      out.push_back({"typed/" + prefix, prefix, Filter::none, length});
    }
  }
  return out;
}

const std::vector<QueryCase>& cases() {
  static const std::vector<QueryCase> all = [] {
    std::vector<QueryCase> out = {
        {"common_word", "garden"},
        {"rare_word", GeneratedWorkspace::rareWord()},
        {"two_words", "garden plan"},
        {"substring", "eetin"},
        {"cjk", "東京"},
        // Two CJK characters that no text holds.
        {"cjk_absent", "札幌"},
        {"collection", "garden", Filter::collection},
        {"edited_week", "garden", Filter::editedLastWeek},
    };
    for (QueryCase& typed : typedPrefixes()) out.push_back(std::move(typed));
    return out;
  }();
  return all;
}

SearchFilters filtersOf(const QueryCase& c) {
  SearchFilters filters;
  if (c.filter == Filter::collection) {
    filters.addKind(SearchKind::entry);
    filters.collectionUid = GeneratedWorkspace::firstCollectionUid();
  }
  if (c.filter == Filter::editedLastWeek) {
    constexpr std::int64_t kWeekMs = 7LL * 24 * 3600 * 1000;
    filters.editedSince = Page::Time(std::chrono::milliseconds(GeneratedWorkspace::kNewestEdit - kWeekMs));
  }
  return filters;
}

// Runs of each query, ours and the bare one alike, before the timed ones.
constexpr int kUntimedRuns = 5;

SearchPage searchOnce(const QueryCase& c) {
  return finish(world->database->run([c](SqlSession& s) {
    return SearchRepository::searchIn(s, QString::fromStdString(c.query), filtersOf(c), 0, 30);
  }));
}

void BM_Search(benchmark::State& state) {
  const QueryCase& c = cases()[static_cast<std::size_t>(state.range(0))];
  // Untimed runs first: the first reads of the pages it needs, and the
  // first runs of a query after another's, are not what is measured.
  for (int i = 0; i < kUntimedRuns; ++i) benchmark::DoNotOptimize(searchOnce(c));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SearchPage page = searchOnce(c);
    benchmark::DoNotOptimize(page);
    const Elapsed elapsed(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(elapsed.count() / 1000.0);
    samples["search/" + c.name].push_back(elapsed.count());
  }
  state.SetLabel(c.name);
}

// A bare statement: the folded query's full-text MATCH ranked by bm25 with
// LIMIT 30, joined to its pages only when a filter needs them.
using Statement = std::pair<std::string, SqlArgs>;

Statement fullTextStatement(const std::string& table, const std::string& weights, const std::string& match,
                            bool filtered, const std::string& filter, const SqlArgs& filterArgs) {
  SqlArgs args{match};
  if (!filtered) {
    return {"SELECT rowid FROM " + table + " WHERE " + table + " MATCH ? ORDER BY bm25(" + table + weights +
                ") LIMIT 30",
            args};
  }
  args.insert(args.end(), filterArgs.begin(), filterArgs.end());
  return {"SELECT " + table + ".rowid FROM " + table + " JOIN search_rows r ON r.id = " + table +
              ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " + table + " MATCH ? AND " + filter +
              " ORDER BY bm25(" + table + weights + ") LIMIT 30",
          args};
}

// A case's bare work: the word table's statement, and the trigram table's
// when the words' statement gave fewer rows than the pages below which the
// search asks the trigram table too (a substring that no word starts with
// gets there); for a short CJK token the LIKE statement over titles and
// block texts with LIMIT 30.
struct BareWork {
  Statement first;
  std::optional<Statement> whenFew;
  // `whenFew` runs while the first gave fewer rows than its limit (the
  // block texts after the titles of a short CJK token) rather than fewer
  // than the trigram threshold.
  bool untilLimit = false;
};

// The bare statements of one case, each prepared once as the search's own
// statements are (the connection keeps those prepared), and finalized on
// the worker when the case is done.
class BareStatements {
 public:
  explicit BareStatements(sqlite3* db) : db_(db) {}
  BareStatements(const BareStatements&) = delete;
  BareStatements& operator=(const BareStatements&) = delete;
  ~BareStatements() {
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
  }

  // Binds the arguments to the statement and steps through every row, by
  // the SQLite C API alone; gives the number of rows.
  std::size_t rows(const Statement& statement) {
    sqlite3_stmt* stmt = prepare(statement.first);
    int index = 1;
    for (const SqlValue& value : statement.second) {
      if (const auto* text = std::get_if<std::string>(&value)) {
        sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
      } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(stmt, index, *number);
      } else if (const auto* real = std::get_if<double>(&value)) {
        sqlite3_bind_double(stmt, index, *real);
      }
      ++index;
    }
    std::size_t count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) ++count;
    sqlite3_reset(stmt);
    return count;
  }

 private:
  sqlite3_stmt* prepare(const std::string& sql) {
    if (const auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "bare statement failed: %s\n", sqlite3_errmsg(db_));
      std::abort();
    }
    prepared_.emplace(sql, stmt);
    return stmt;
  }

  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> prepared_;
};

BareWork bareOf(const QueryCase& c) {
  const SearchQuery query(QString::fromStdString(c.query));
  const SearchFilters filters = filtersOf(c);
  const bool filtered = c.filter != Filter::none;
  const auto [filter, filterArgs] = filters.toSql();
  const std::optional<std::string> words = query.wordMatch();
  const std::optional<std::string> grams = query.trigramMatch();
  if (!words) {
    const std::string word = SearchQuery::quote(query.shortCjkTokens().front()).toStdString();
    auto shortCjk = [&, word](const char* column) {
      SqlArgs args = {std::string(column) + word};
      args.insert(args.end(), filterArgs.begin(), filterArgs.end());
      return Statement{SearchHitQueries::shortCjkStatement(filter), args};
    };
    return {shortCjk("{title} : "), shortCjk("{body} : "), true};
  }
  BareWork work{fullTextStatement("search_words", ", 10.0, 1.0", *words, filtered, filter, filterArgs), {}};
  if (grams) work.whenFew = fullTextStatement("search_grams", "", *grams, filtered, filter, filterArgs);
  return work;
}

void BM_Bare(benchmark::State& state) {
  const QueryCase& c = cases()[static_cast<std::size_t>(state.range(0))];
  const BareWork work = bareOf(c);
  std::unique_ptr<BareStatements> statements;
  auto once = [&work, &statements] {
    return finish(world->database->run([work, &statements](SqlSession& s) {
      if (!statements) statements = std::make_unique<BareStatements>(s.connection().handle());
      BareStatements& bare = *statements;
      if (work.untilLimit) {
        // Titles first, then as many block texts as the limit leaves.
        constexpr auto kLimit = static_cast<std::size_t>(SearchRepository::kLikeLimit);
        Statement titles = work.first;
        titles.second.emplace_back(static_cast<std::int64_t>(kLimit));
        std::size_t rows = bare.rows(titles);
        if (rows < kLimit) {
          Statement blocks = *work.whenFew;
          blocks.second.emplace_back(static_cast<std::int64_t>(kLimit - rows));
          rows += bare.rows(blocks);
        }
        return rows;
      }
      std::size_t rows = bare.rows(work.first);
      if (work.whenFew && rows < SearchRepository::kTrigramPageThreshold) rows += bare.rows(*work.whenFew);
      return rows;
    }));
  };
  for (int i = 0; i < kUntimedRuns; ++i) benchmark::DoNotOptimize(once());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t rows = once();
    benchmark::DoNotOptimize(rows);
    const Elapsed elapsed(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(elapsed.count() / 1000.0);
    samples["bare/" + c.name].push_back(elapsed.count());
  }
  // The statements are finalized where they ran.
  finish(world->database->run([&statements](SqlSession&) { statements.reset(); }));
  state.SetLabel(c.name);
}

// Each query is measured right before its bare statement, so that the two
// meet the same caches and the same load on the machine.
const bool kRegistered = [] {
  for (int i = 0; i < static_cast<int>(cases().size()); ++i) {
    for (auto* fn : {&BM_Search, &BM_Bare}) {
      benchmark::RegisterBenchmark(fn == &BM_Search ? "BM_Search" : "BM_Bare", fn)
          ->Arg(i)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(rounds());
    }
  }
  return true;
}();

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, std::max<std::size_t>(rank, 1) - 1)];
}

void printRow(const std::string& name, const std::vector<double>& ours, const std::vector<double>& bare) {
  if (ours.empty() || bare.empty()) return;
  const double p95 = percentile(ours, 0.95);
  const double bareP95 = percentile(bare, 0.95);
  std::printf("%-22s %9.2f %9.2f %9.2f %9.2f %7.2f\n", name.c_str(), percentile(ours, 0.5), p95,
              percentile(bare, 0.5), bareP95, p95 / std::max(bareP95, 1e-6));
}

// The pages a user sees first: the first 30 distinct pages of the hits in
// order, as the results list them.
std::vector<std::string> firstPages(const SqlRows& rows, std::size_t count) {
  std::vector<std::string> pages;
  std::set<std::string> seen;
  for (const SqlRow& row : rows) {
    std::string uid = sqlToText(row.at(0));
    if (pages.size() < count && seen.insert(uid).second) pages.push_back(std::move(uid));
  }
  return pages;
}

// For the word queries that match more rows than are ranked whole: how many
// of the first 30 pages of the plain statement (every matching row joined,
// filtered and ranked by bm25, the best 500 kept) the results show among
// their first 30, and how many at the same place.
void printFirstPagesEffect() {
  std::printf("\n%-22s %9s %11s %11s   (first 30 pages against the plain statement's)\n", "query", "matches",
              "shown", "same place");
  for (const QueryCase& c : cases()) {
    if (c.filter != Filter::none) continue;
    const SearchQuery query(QString::fromStdString(c.query));
    const auto match = query.wordMatch();
    if (!match) continue;
    const auto [matches, plain] = finish(world->database->run([m = *match](SqlSession& s) {
      const auto [filter, args] = SearchFilters().toSql();
      const std::int64_t count = sqlToInteger(
          s.select("SELECT count(*) FROM search_words WHERE search_words MATCH ?", {m}).front().at(0));
      SqlArgs all{m};
      all.insert(all.end(), args.begin(), args.end());
      const SqlRows rows = s.select(
          "SELECT r.page_uid FROM search_words JOIN search_rows r ON r.id = search_words.rowid JOIN pages p ON "
          "p.uid = r.page_uid WHERE search_words MATCH ? AND " + filter +
              " ORDER BY bm25(search_words, 10.0, 1.0) LIMIT 500",
          all);
      return std::make_pair(count, firstPages(rows, 30));
    }));
    if (static_cast<std::size_t>(matches) <= SearchHitQueries::kExactRows) continue;
    const SearchPage page = searchOnce(c);
    std::set<std::string> ours;
    std::size_t samePlace = 0;
    for (std::size_t i = 0; i < page.results.size(); ++i) {
      ours.insert(page.results[i].pageUid);
      if (i < plain.size() && plain[i] == page.results[i].pageUid) ++samePlace;
    }
    std::size_t shown = 0;
    for (const std::string& uid : plain) shown += ours.count(uid);
    std::printf("%-22s %9lld %8zu/%zu %8zu/%zu\n", c.name.c_str(), static_cast<long long>(matches), shown,
                plain.size(), samePlace, plain.size());
  }
}

// Every timed run of each query under its case's name and kind, with the
// workspace file and the queries as typed.
void writeSamples(const char* path) {
  nlohmann::ordered_json out;
  out["workspace"] = cacheFile(shape()).string();
  nlohmann::ordered_json queries = nlohmann::ordered_json::array();
  for (const QueryCase& c : cases()) {
    queries.push_back({{"name", c.name},
                       {"query", c.query},
                       {"filtered", c.filter != Filter::none},
                       {"typedLength", c.typedLength},
                       {"ours", samples["search/" + c.name]},
                       {"bare", samples["bare/" + c.name]}});
  }
  out["queries"] = std::move(queries);
  std::ofstream(path) << out.dump(1) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](Workspace&) {
    std::printf("\n%-22s %9s %9s %9s %9s %7s\n", "query", "p50 ms", "p95 ms", "bare p50", "bare p95", "p95 x");
    std::vector<double> first, later, firstBare, laterBare;
    for (const QueryCase& c : cases()) {
      const auto& ours = samples["search/" + c.name];
      const auto& bare = samples["bare/" + c.name];
      printRow(c.name, ours, bare);
      if (c.typedLength == 0) continue;
      auto& into = c.typedLength == 1 ? first : later;
      auto& intoBare = c.typedLength == 1 ? firstBare : laterBare;
      into.insert(into.end(), ours.begin(), ours.end());
      intoBare.insert(intoBare.end(), bare.begin(), bare.end());
    }
    std::printf("\nevery typed prefix (six words, %d runs each)\n", rounds());
    printRow("first letter", first, firstBare);
    printRow("two letters or more", later, laterBare);
    printFirstPagesEffect();
    if (const char* path = std::getenv("VELLUMO_BENCH_SAMPLES")) writeSamples(path);
  });
}
