// The entry query of a collection view (10,000 entries, five properties,
// 50,000 value rows) with no filter and with three mixed filters, against
// the same statement with the same bound arguments run straight through the
// SQLite C API on a bare connection in the same run, reading the same two
// columns of every row. Ours also reads the collection's properties, hands
// the work to the database thread and back, and applies the title filters
// (none here); the bare figure covers the statement alone.
//
// VELLUMO_BENCH_ENTRIES sets another size.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "store/collections/collection_view_query.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"

#include "../store/bench_support.h"

namespace {

using namespace vellumo;
using bench::Elapsed;

constexpr const char* kCollection = "00000000000000000000000000000001";
constexpr std::int64_t kDay0 = 1767225600000;  // 2026-01-01 UTC

struct World {
  World() : folder(bench::runFolder("vellumo-view-query")) {
    std::filesystem::create_directories(folder);
    file = folder / "bench.sqlite";
    db = AppDatabase::openInBackground(file);
    const int entries = bench::sizeFromEnv("VELLUMO_BENCH_ENTRIES", 10000, 10);
    bench::finish(db->run([entries](SqlSession& s) {
      s.transaction([&](SqlSession& t) {
        t.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                  "VALUES (?, 'collection', 'C', 'a0', 1, 1, 1, 'h')",
                  {std::string(kCollection)});
        const char* types[] = {"text", "number", "select", "checkbox", "date"};
        for (int p = 0; p < 5; ++p) {
          t.execute("INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, created_at, "
                    "updated_at, hlc) VALUES (?, ?, ?, ?, '{}', ?, 1, 1, 'h')",
                    {bench::numbered("prop", p), std::string(kCollection), bench::numbered("P", p),
                     std::string(types[p]), bench::numbered("a", p)});
        }
        for (int o = 0; o < 5; ++o) {
          t.execute("INSERT INTO property_options (uid, property_uid, name, sort_key, updated_at, hlc) "
                    "VALUES (?, 'prop2', ?, ?, 1, 'h')",
                    {bench::numbered("opt", o), bench::numbered("O", o), bench::numbered("a", o)});
        }
        const auto value = [&](const std::string& page, int p, const std::string& json,
                               std::optional<std::string> text, std::optional<double> num) {
          t.execute("INSERT INTO property_values (uid, page_uid, property_uid, value, text_value, num_value, "
                    "updated_at, hlc) VALUES (?, ?, ?, ?, ?, ?, 1, 'h')",
                    {page + bench::numbered("-", p), page, bench::numbered("prop", p), json, sqlValue(text),
                     sqlValue(num)});
        };
        for (int e = 0; e < entries; ++e) {
          char uid[33];
          std::snprintf(uid, sizeof uid, "%032x", 1000 + e);
          const std::string page = uid;
          t.execute("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, "
                    "updated_at, edited_at, hlc) VALUES (?, ?, ?, 'page', ?, ?, 1, 1, 1, 'h')",
                    {page, std::string(kCollection), std::string(kCollection), bench::numbered("Entry ", e),
                     bench::numbered("a", e)});
          const std::string word = bench::numbered("word", e % 97);
          value(page, 0, "[{\"t\":\"" + word + "\"}]", word, std::nullopt);
          value(page, 1, "{\"n\":" + std::to_string(e % 1000) + ".0}", std::nullopt, double(e % 1000));
          value(page, 2, "{\"o\":\"" + bench::numbered("opt", e % 5) + "\"}", bench::numbered("o", e % 5),
                double(e % 5));
          value(page, 3, e % 2 ? "{\"c\":true}" : "{\"c\":false}", std::nullopt, double(e % 2));
          const double day = double(kDay0 + (e % 60) * 86400000LL);
          value(page, 4, "{\"s\":\"2026-01-01\"}", std::nullopt, day);
        }
      });
    }));
    bare = std::make_unique<bench::BareConnection>(file);
  }
  ~World() {
    bare.reset();
    bench::finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder, file;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<bench::BareConnection> bare;
};

std::unique_ptr<World> theWorld;

std::vector<ViewFilter> filtersFor(int count) {
  std::vector<ViewFilter> filters;
  if (count == 0) return filters;
  filters.push_back({"prop1", FilterOp::greaterThan, nlohmann::ordered_json(200)});
  filters.push_back({"prop2", FilterOp::notEquals, nlohmann::ordered_json("opt1")});
  filters.push_back({"prop0", FilterOp::contains, nlohmann::ordered_json("word1")});
  return filters;
}

CollectionViewQuery::Time now() { return SystemClock::instance().now(); }

void BM_ViewQuery(benchmark::State& state) {
  const EntryQuery query{kCollection, filtersFor(static_cast<int>(state.range(0))), std::nullopt};
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto uids = bench::finish(theWorld->db->run(
        [query](SqlSession& s) { return CollectionViewQuery::entriesSql(s, query, now()); }));
    rows = uids.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// The same statement and arguments, prepared once, every row's uid and
// title copied out.
void BM_BareStatement(benchmark::State& state) {
  const EntryQuery query{kCollection, filtersFor(static_cast<int>(state.range(0))), std::nullopt};
  const auto statement = bench::finish(theWorld->db->run(
      [query](SqlSession& s) { return CollectionViewQuery::entriesStatement(s, query, now()); }));
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(theWorld->bare->handle(), statement.query.sql.c_str(), -1, &st, nullptr);
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto& args = statement.query.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const int at = static_cast<int>(i + 1);
      if (const auto* text = std::get_if<std::string>(&args[i])) {
        sqlite3_bind_text64(st, at, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else if (const auto* real = std::get_if<double>(&args[i])) {
        sqlite3_bind_double(st, at, *real);
      } else {
        sqlite3_bind_int64(st, at, std::get<std::int64_t>(args[i]));
      }
    }
    std::vector<std::pair<std::string, std::string>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_reset(st);
    rows = out.size();
  }
  sqlite3_finalize(st);
  state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_ViewQuery)->Arg(0)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStatement)->Arg(0)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theWorld, [](const World&) {});
}
