// Search over a generated workspace: p50 and p95 of SearchRepository for a
// common word, a rare word, two words, a trigram substring, a CJK query and
// a filtered query, each against the bare statement of the same folded
// query on the same index in the same run (MATCH, or LIKE for short CJK).
//
// VELLUMO_BENCH_PAGES (default 100000) and VELLUMO_BENCH_BLOCKS (default
// 1000000) set the size; words follow a Zipf distribution over a vocabulary
// of English, German, French, Spanish and Russian words with a long tail,
// and one block in twenty carries a Japanese or Chinese sentence. The
// generated file is cached under the build folder (VELLUMO_BENCH_CACHE
// moves it), keyed by the generator's version and the sizes.
#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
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

// Common words of several languages head the vocabulary; made-up words of
// their syllables fill the long tail. Ranks are fixed so the queries have
// known frequencies: "garden" and "meeting" are common, "zephyrine" sits at
// the far end of the tail.
std::vector<std::string> vocabulary(std::mt19937& random) {
  std::vector<std::string> words = {
      "the", "und", "de", "la", "и", "of", "der", "le", "el", "в", "garden", "die", "et", "que", "на", "meeting",
      "and", "ist", "les", "los", "не", "to", "das", "pour", "por", "что", "notes", "mit", "avec", "una", "это",
      "project", "für", "dans", "para", "как", "week", "nicht", "sur", "con", "по", "plan", "auch", "très", "más",
      "для", "idea", "über", "été", "año", "работа", "list", "Ärger", "français", "niño", "встреча", "review",
      "Straße", "café", "mañana", "проект", "budget", "Größe", "élève", "señal", "заметки", "draft", "Übung",
      "déjà", "corazón", "день", "summary", "Bücher", "hôtel", "ciudad", "время", "travel", "Mädchen", "forêt",
      "canción", "книга", "recipe", "Frühling", "château", "pequeño", "город"};
  const std::vector<std::string> syllables = {"ka", "ri", "mo", "len", "sta", "ber", "ün", "gé", "ño", "za",
                                              "wi", "tor", "ch", "ei", "ol", "ma", "ja", "qu", "ös", "ve",
                                              "ро", "на", "ли", "ко"};
  std::uniform_int_distribution<int> length(2, 4);
  std::uniform_int_distribution<std::size_t> pick(0, syllables.size() - 1);
  while (words.size() < 29999) {
    std::string word;
    for (int n = length(random); n > 0; --n) word += syllables[pick(random)];
    words.push_back(word);
  }
  words.push_back("zephyrine");
  return words;
}

// Japanese and Chinese sentences mixed into some blocks; only a few of
// them name Tokyo.
const std::vector<std::string>& cjkSentences() {
  static const std::vector<std::string> all = {
      "今日は会議があります", "明日の予定を確認する", "新しいプロジェクトの計画", "買い物リストを作る",
      "我们明天开会", "这个项目很重要", "读书笔记和想法", "旅行の写真を整理する", "週末に庭の手入れ",
      "東京都の駅で待ち合わせ"};
  return all;
}

// Bumped whenever the generated content changes, so a cached file of an
// older generator is never reused.
constexpr int kGeneratorVersion = 2;

std::filesystem::path cacheFile(int pages, int blocks) {
  std::filesystem::path folder = VELLUMO_BENCH_CACHE_DIR;
  if (const char* dir = std::getenv("VELLUMO_BENCH_CACHE")) folder = dir;
  return folder / ("search-v" + std::to_string(kGeneratorVersion) + "-" + std::to_string(pages) + "-" +
                   std::to_string(blocks) + ".sqlite");
}

void generate(SqlSession& s, int pages, int blocks) {
  std::mt19937 random(7);
  const std::vector<std::string> words = vocabulary(random);
  // Zipf: rank r drawn with weight 1/r.
  std::vector<double> weights;
  for (std::size_t r = 1; r <= words.size(); ++r) weights.push_back(1.0 / static_cast<double>(r));
  std::discrete_distribution<std::size_t> zipf(weights.begin(), weights.end());
  std::uniform_int_distribution<int> sentence(4, 14);
  std::uniform_int_distribution<std::size_t> cjk(0, cjkSentences().size() - 1);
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
    // One block in twenty carries a CJK sentence, which names Tokyo once in ten.
    if (b % 20 == 7) body += " " + cjkSentences()[cjk(random)];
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
}

// The generated workspace is kept between runs: it is written under a
// temporary name and renamed once complete, so an interrupted generation
// is never taken for a finished one.
struct Workspace {
  std::unique_ptr<AppDatabase> database;

  Workspace() {
    const int pages = workspacePages();
    const int blocks = workspaceBlocks();
    const std::filesystem::path file = cacheFile(pages, blocks);
    if (!std::filesystem::exists(file)) {
      std::filesystem::create_directories(file.parent_path());
      std::filesystem::path partial = file;
      partial += ".partial";
      std::filesystem::remove(partial);
      std::fprintf(stderr, "generating %d pages and %d blocks into %s...\n", pages, blocks, file.c_str());
      const auto start = std::chrono::steady_clock::now();
      {
        auto building = AppDatabase::openInBackground(partial);
        finish(building->transaction([pages, blocks](SqlSession& s) { generate(s, pages, blocks); }));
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
      // Two CJK characters that no block holds: the LIKE statement reads
      // every block.
      {"cjk_absent", "札幌", false},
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

SearchPage searchOnce(const QueryCase& c) {
  return finish(world->database->run([c](SqlSession& s) {
    return SearchRepository::searchIn(s, QString::fromUtf8(c.query), filtersOf(c), 0, 30);
  }));
}

void BM_Search(benchmark::State& state) {
  const QueryCase& c = cases()[static_cast<std::size_t>(state.range(0))];
  // One untimed run first: the first read of the pages it needs is not what
  // is measured.
  benchmark::DoNotOptimize(searchOnce(c));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SearchPage page = searchOnce(c);
    benchmark::DoNotOptimize(page);
    record(std::string("search/") + c.name, state, Elapsed(std::chrono::steady_clock::now() - start));
  }
  state.SetLabel(c.name);
}

// The full-text statement of a case as the index sees it: which table, the
// folded MATCH text and the bm25 weights; none for the LIKE path.
struct FullText {
  std::string table;
  std::string match;
  std::string weights;
};

std::optional<FullText> fullTextOf(const QueryCase& c) {
  const SearchQuery query(QString::fromUtf8(c.query));
  if (auto word = query.wordMatch(); word && std::string(c.name) != "trigram") {
    return FullText{"search_words", *word, ", 10.0, 1.0"};
  }
  if (auto gram = query.trigramMatch()) return FullText{"search_grams", *gram, ""};
  return std::nullopt;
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
  if (const auto fts = fullTextOf(c)) {
    sql = "SELECT r.ref FROM " + fts->table + " JOIN search_rows r ON r.id = " + fts->table +
          ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " + fts->table + " MATCH ? AND " + filter +
          " ORDER BY bm25(" + fts->table + fts->weights + ") LIMIT 500";
    args.push_back(fts->match);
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
  auto once = [&sql, &args] {
    return finish(world->database->run([sql, args](SqlSession& s) { return s.select(sql, args).size(); }));
  };
  benchmark::DoNotOptimize(once());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t rows = once();
    benchmark::DoNotOptimize(rows);
    record(std::string("bare/") + c.name, state, Elapsed(std::chrono::steady_clock::now() - start));
  }
  state.SetLabel(c.name);
}

// Each query is measured right before its bare statement, so that the two
// meet the same caches and the same load on the machine.
const bool kRegistered = [] {
  for (int i = 0; i < static_cast<int>(cases().size()); ++i) {
    benchmark::RegisterBenchmark("BM_Search", BM_Search)
        ->Arg(i)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40);
    benchmark::RegisterBenchmark("BM_Bare", BM_Bare)->Arg(i)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
  }
  return true;
}();

// Where the bare statement's time goes, for the cases that match many rows:
// the MATCH alone (rows counted), the bm25 ranking over the full-text table
// alone (the best 500 kept, no join), and the join with the filter alone
// (rows counted, nothing ranked).
enum class Piece { match, rank, join };
const char* pieceName(Piece piece) {
  switch (piece) {
    case Piece::match: return "match";
    case Piece::rank: return "rank";
    case Piece::join: return "join";
  }
  return "";
}
const std::vector<std::size_t>& piecedCases() {
  static const std::vector<std::size_t> all = {0, 2, 3, 5};
  return all;
}

void BM_Piece(benchmark::State& state) {
  const QueryCase& c = cases()[piecedCases()[static_cast<std::size_t>(state.range(0))]];
  const auto piece = static_cast<Piece>(state.range(1));
  const FullText fts = *fullTextOf(c);
  const auto [filter, filterArgs] = filtersOf(c).toSql();
  std::string sql;
  SqlArgs args{fts.match};
  switch (piece) {
    case Piece::match:
      sql = "SELECT count(*) FROM " + fts.table + " WHERE " + fts.table + " MATCH ?";
      break;
    case Piece::rank:
      sql = "SELECT rowid FROM " + fts.table + " WHERE " + fts.table + " MATCH ? ORDER BY bm25(" + fts.table +
            fts.weights + ") LIMIT 500";
      break;
    case Piece::join:
      sql = "SELECT count(*) FROM " + fts.table + " JOIN search_rows r ON r.id = " + fts.table +
            ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " + fts.table + " MATCH ? AND " + filter;
      args.insert(args.end(), filterArgs.begin(), filterArgs.end());
      break;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t rows = finish(world->database->run([sql, args](SqlSession& s) { return s.select(sql, args).size(); }));
    benchmark::DoNotOptimize(rows);
    record(std::string(pieceName(piece)) + "/" + c.name, state, Elapsed(std::chrono::steady_clock::now() - start));
  }
  state.SetLabel(std::string(c.name) + " " + pieceName(piece));
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(std::ceil(p * values.size())) - 1);
  return values[at];
}

}  // namespace

BENCHMARK(BM_Piece)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
    std::printf("\n%-14s %12s %12s %12s   (p50 ms of the bare statement's pieces)\n", "query", "match", "rank",
                "join");
    for (std::size_t index : piecedCases()) {
      const QueryCase& c = cases()[index];
      std::printf("%-14s", c.name);
      for (Piece piece : {Piece::match, Piece::rank, Piece::join}) {
        const auto& times = samples[std::string(pieceName(piece)) + "/" + c.name];
        std::printf(" %12.2f", times.empty() ? 0.0 : percentile(times, 0.5));
      }
      std::printf("\n");
    }
  });
}
