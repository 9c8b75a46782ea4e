// Search over a generated workspace: p50 and p95 of SearchRepository for a
// common word, a rare word, two words, a trigram substring, a CJK query and
// a filtered query, each against the bare statement of the same folded
// query on the same index in the same run (MATCH, or LIKE for short CJK).
//
// VELLUMO_BENCH_PAGES (default 100000) and VELLUMO_BENCH_BLOCKS (default
// 1000000) set the size; words follow a Zipf distribution over a vocabulary
// of Latin-script words of several languages and some Japanese text.
#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "editor/block.h"
#include "editor/block_text.h"
#include "search/search_index_writer.h"
#include "search/search_query.h"
#include "search/search_repository.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"

#include "../store/bench_support.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::numbered;

int workspacePages() { return bench::sizeFromEnv("VELLUMO_BENCH_PAGES", 100000, 100); }
int workspaceBlocks() { return bench::sizeFromEnv("VELLUMO_BENCH_BLOCKS", 1000000, 1000); }

// Syllables of several languages make words that look like text to the
// tokenizers; a few fixed words give the queries known frequencies.
std::vector<std::string> vocabulary(std::mt19937& random) {
  const std::vector<std::string> syllables = {"ka", "ri", "mo", "len", "sta", "ber", "ün", "gé", "ño", "za",
                                              "wi", "tor", "ch", "ei", "ol", "ma", "ja", "qu", "ös", "ve"};
  std::vector<std::string> words = {"garden", "meeting", "zephyrine"};
  std::uniform_int_distribution<int> length(1, 4);
  std::uniform_int_distribution<std::size_t> pick(0, syllables.size() - 1);
  while (words.size() < 20000) {
    std::string word;
    for (int n = length(random); n > 0; --n) word += syllables[pick(random)];
    words.push_back(word);
  }
  return words;
}

struct Workspace {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "vellumo-bench-search";
  std::unique_ptr<AppDatabase> database;

  Workspace() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    database = AppDatabase::openInBackground(folder / "search.sqlite");
    const int pages = workspacePages();
    const int blocks = workspaceBlocks();
    std::fprintf(stderr, "generating %d pages and %d blocks...\n", pages, blocks);
    finish(database->transaction([pages, blocks](SqlSession& s) {
      std::mt19937 random(7);
      const std::vector<std::string> words = vocabulary(random);
      // Zipf: rank r drawn with weight 1/r.
      std::vector<double> weights;
      for (std::size_t r = 1; r <= words.size(); ++r) weights.push_back(1.0 / static_cast<double>(r));
      std::discrete_distribution<std::size_t> zipf(weights.begin(), weights.end());
      std::uniform_int_distribution<int> sentence(4, 14);
      auto text = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
          if (i > 0) out += ' ';
          out += words[zipf(random)];
        }
        return out;
      };
      for (int p = 0; p < pages; ++p) {
        const std::string uid = numbered("page", p);
        const bool entry = p % 10 == 1;
        const std::string title = p % 997 == 0 ? "東京 " + text(2) : text(3);
        s.execute("INSERT INTO pages (uid, kind, collection_uid, title, sort_key, created_at, updated_at, edited_at, hlc) "
                  "VALUES (?, 'page', ?, ?, ?, 1, 1, ?, 'h')",
                  {uid, entry ? SqlValue(std::string("page0")) : SqlValue(SqlNull{}), title, numbered("a", p),
                   static_cast<std::int64_t>(p)});
        SearchIndexWriter::indexPageTitle(s, uid, title);
      }
      std::vector<Block> batch;
      for (int b = 0; b < blocks; ++b) {
        Block block;
        block.uid = numbered("block", b);
        block.pageUid = numbered("page", b % pages);
        block.sortKey = numbered("a", b);
        block.type = "paragraph";
        std::string body = text(sentence(random));
        if (b % 5003 == 0) body += " 東京都の駅";
        block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", body}}}));
        s.execute("INSERT INTO blocks (uid, page_uid, type, text, props, sort_key, depth, created_at, updated_at, hlc, "
                  "plain) VALUES (?, ?, 'paragraph', '[]', '{}', ?, 0, 1, 1, 'h', ?)",
                  {block.uid, block.pageUid, block.sortKey, body});
        batch.push_back(std::move(block));
        if (batch.size() == 500) {
          SearchIndexWriter::indexBlocks(s, batch);
          batch.clear();
        }
      }
      SearchIndexWriter::indexBlocks(s, batch);
    }));
    std::fprintf(stderr, "generated\n");
  }
  ~Workspace() {
    finish(database->closeQuietly());
    database.reset();
    std::filesystem::remove_all(folder);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
};

std::unique_ptr<Workspace> world;
std::map<std::string, std::vector<double>> samples;

void record(const std::string& name, benchmark::State& state, Elapsed elapsed) {
  state.SetIterationTime(elapsed.count() / 1000.0);
  samples[name].push_back(elapsed.count());
}

struct QueryCase {
  const char* name;
  const char* query;
  bool filtered;
};

const std::vector<QueryCase>& cases() {
  static const std::vector<QueryCase> all = {
      {"common_word", "garden", false},  {"rare_word", "zephyrine", false}, {"two_words", "garden meeting", false},
      {"trigram", "eetin", false},       {"cjk", "東京", false},            {"filtered", "garden", true},
  };
  return all;
}

SearchFilters filtersOf(const QueryCase& c) {
  SearchFilters filters;
  if (c.filtered) {
    filters.addKind(SearchKind::entry);
    filters.collectionUid = "page0";
  }
  return filters;
}

void BM_Search(benchmark::State& state) {
  const QueryCase& c = cases()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SearchPage page = finish(world->database->run([c](SqlSession& s) {
      return SearchRepository::searchIn(s, QString::fromUtf8(c.query), filtersOf(c), 0, 30);
    }));
    benchmark::DoNotOptimize(page);
    record(std::string("search/") + c.name, state, Elapsed(std::chrono::steady_clock::now() - start));
  }
  state.SetLabel(c.name);
}

// The same folded query straight at the index: the word MATCH (or the
// trigram MATCH, or LIKE for a short CJK token) with the same filter and
// limit, rows read and dropped.
void BM_Bare(benchmark::State& state) {
  const QueryCase& c = cases()[static_cast<std::size_t>(state.range(0))];
  const SearchQuery query(QString::fromUtf8(c.query));
  const auto [filter, filterArgs] = filtersOf(c).toSql();
  std::string sql;
  SqlArgs args;
  if (auto word = query.wordMatch(); word && std::string(c.name) != "trigram") {
    sql = "SELECT r.ref FROM search_words JOIN search_rows r ON r.id = search_words.rowid JOIN pages p ON "
          "p.uid = r.page_uid WHERE search_words MATCH ? AND " + filter + " ORDER BY bm25(search_words, 10.0, 1.0) LIMIT 500";
    args.push_back(*word);
  } else if (auto gram = query.trigramMatch()) {
    sql = "SELECT r.ref FROM search_grams JOIN search_rows r ON r.id = search_grams.rowid JOIN pages p ON "
          "p.uid = r.page_uid WHERE search_grams MATCH ? AND " + filter + " ORDER BY bm25(search_grams) LIMIT 500";
    args.push_back(*gram);
  } else {
    sql = "SELECT p.uid FROM pages p WHERE p.title LIKE ? ESCAPE '\\' AND " + filter +
          " UNION ALL SELECT b.uid FROM blocks b JOIN pages p ON p.uid = b.page_uid WHERE b.plain LIKE ? ESCAPE '\\' AND " +
          filter + " LIMIT 200";
    const std::string like = SearchQuery::likePattern(query.shortCjkTokens().front());
    args = {like};
    args.insert(args.end(), filterArgs.begin(), filterArgs.end());
    args.push_back(like);
  }
  args.insert(args.end(), filterArgs.begin(), filterArgs.end());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t rows = finish(world->database->run([sql, args](SqlSession& s) { return s.select(sql, args).size(); }));
    benchmark::DoNotOptimize(rows);
    record(std::string("bare/") + c.name, state, Elapsed(std::chrono::steady_clock::now() - start));
  }
  state.SetLabel(c.name);
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(std::ceil(p * values.size())) - 1);
  return values[at];
}

}  // namespace

BENCHMARK(BM_Search)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Bare)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](Workspace&) {
    std::printf("\n%-14s %10s %10s %10s %10s %8s\n", "query", "p50 ms", "p95 ms", "bare p50", "bare p95", "p95 x");
    for (const QueryCase& c : cases()) {
      const auto& ours = samples[std::string("search/") + c.name];
      const auto& bare = samples[std::string("bare/") + c.name];
      if (ours.empty() || bare.empty()) continue;
      const double p95 = percentile(ours, 0.95);
      const double bareP95 = percentile(bare, 0.95);
      std::printf("%-14s %10.2f %10.2f %10.2f %10.2f %8.2f\n", c.name, percentile(ours, 0.5), p95,
                  percentile(bare, 0.5), bareP95, p95 / std::max(bareP95, 1e-6));
    }
  });
}
