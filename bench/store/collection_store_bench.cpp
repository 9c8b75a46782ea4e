// The collection store against the same rows written with bare prepared
// statements, in a workspace of 50 collections with 20 properties each, one
// of them with 10,000 entries, and 600,000 search rows: one cell written,
// the values of a 10,000-entry property re-encoded after a type change, the
// schema purge of 20 properties, and the maintenance run as a whole.
//
// VELLUMO_BENCH_ENTRIES (default 10000) sets the entries of the large
// collection, VELLUMO_BENCH_SEARCH_ROWS (default 600000) the search rows.
// The ratios engine / bare are printed at the end.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <variant>

#include "platform/clock.h"
#include "platform/timer_source.h"
#include "model/search_text/search_text.h"
#include "store/engine/app_database.h"
#include "store/write/attachment_sweep.h"
#include "store/collections/collection_repository.h"
#include "store/maintenance/database_maintenance.h"
#include "store/pages/trash_store.h"
#include "store/maintenance/purge_deleted_schema.h"
#include "store/maintenance/remove_attachments.h"
#include "store/collections/schema_purge_store.h"
#include "store/engine/hlc_clock.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/unit_of_work.h"

#include "bench_support.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::NullSink;

// Sizes the uid arithmetic in World depends on. A property number is c * 100 + p, so kProperties
// has to stay at or below 100 or two collections would share property uids. kCollections also
// limits the purge benchmark, which uses up one small collection per iteration: 50 collections
// leave 49 to purge.
constexpr int kCollections = 50;
constexpr int kProperties = 20;
constexpr int kSmallEntries = 200;

// Builds a uid of exactly 32 characters: the kind, then the number in lower-case hex, padded with
// zeros to fill the rest. uid("c", 10) is "c", 30 zeros and "a". The fixed length matters beyond
// looks: the purge statements cut the property uid out of a search ref by its position, and the
// value row uids stay distinct because of it. The buffer has one more byte for the terminator.
std::string uid(const char* kind, long n) {
  char text[33];
  std::snprintf(text, sizeof text, "%s%0*lx", kind, static_cast<int>(32 - std::strlen(kind)), n);
  return text;
}

// Takes the place of the trash in the maintenance run and reports nothing purged, so that trash
// work adds no time to that benchmark.
class NoTrash final : public TrashStore {
 public:
  QCoro::Task<int> purgeExpired() override { co_return 0; }
};

// A property's type by its position: a mix of what collections hold.
const char* typeOf(int p) {
  // The order is relied on elsewhere: BM_SetOneCell writes a text value into property 0, and
  // BM_ReencodeTypeChange needs property 2 to be a select. With 20 properties the list wraps
  // around twice, so 0, 8 and 16 are text, while url appears just at 7 and 15.
  static const char* types[] = {"text", "number", "select", "status", "multi_select", "date", "checkbox", "url"};
  return types[p % 8];
}

// The world: the database, its engine and a bare connection, built once.
struct World {
  // Members are initialised in this order and destroyed in reverse. The sink has to stand before
  // stamps, which is constructed from it, and the folder before the constructor body, which opens
  // the database in it.
  std::filesystem::path folder = bench::runFolder("vellumo-bench-collections");
  std::unique_ptr<AppDatabase> db;
  NullSink sink;
  std::unique_ptr<StoreContext> context;
  std::unique_ptr<UnitOfWork> unitOfWork;
  HlcSource stamps{sink};
  std::unique_ptr<CollectionRepository> repository;
  NoTrash noTrash;
  bench::NoSweep noFiles;
  std::unique_ptr<bench::BareConnection> bare;
  const int entries = bench::sizeFromEnv("VELLUMO_BENCH_ENTRIES", 10000, 1);
  const int searchRows = bench::sizeFromEnv("VELLUMO_BENCH_SEARCH_ROWS", 600000, 1);
  int nextPurged = 1;  // collection 0 is the large one; 1..49 are purged in turn

  std::string collection(int c) const { return uid("c", c); }
  // Packs the collection and the position into one number: property 7 of collection 3 is number
  // 307, and its option 2 is number 3072. One decimal digit is left for the option, so a property
  // can have at most ten.
  std::string property(int c, int p) const { return uid("p", c * 100 + p); }
  std::string option(int c, int p, int o) const { return uid("o", (c * 100 + p) * 10 + o); }
  int entriesOf(int c) const { return c == 0 ? entries : kSmallEntries; }
  // Leaves room for 100,000 entries per collection: entry 5 of collection 2 is number 200005. A
  // larger VELLUMO_BENCH_ENTRIES would run into the numbers of collection 1.
  std::string entry(int c, int e) const { return uid("e", c * 100000 + e); }

  // Starts from an empty folder, so rows of an earlier run cannot collide with the fixed uids. The
  // engine opens the database first, the collections are filled in one transaction each, and the
  // search rows come last because their number depends on what the collections have already
  // written. The bare connection is opened after the fills, when the tables and rows it works on
  // are committed.
  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "db.sqlite");
    context = std::make_unique<StoreContext>(*db, sink, SystemClock::instance());
    unitOfWork = std::make_unique<UnitOfWork>(*db);
    repository = std::make_unique<CollectionRepository>(*context, stamps);
    for (int c = 0; c < kCollections; ++c) finish(db->transaction([this, c](SqlSession& s) { fillCollection(s, c); }));
    finish(db->transaction([this](SqlSession& s) { fillSearchRows(s); }));
    bare = std::make_unique<bench::BareConnection>(folder / "db.sqlite");
  }
  // Both connections are closed before the folder goes, the bare one first and then the engine's,
  // so no file is deleted while the database still has it open.
  ~World() {
    bare.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  // The stored JSON of one cell, chosen by the property's type; a type not listed falls through to
  // the url form. The values follow from the entry number, so the same cell gets the same JSON on
  // each call: property 1 of entry 7 is {"n":7.0}, and a select in entry 4 points to option 4 % 3
  // = 1. The re-encode benchmark calls this again to rewrite the values it finds.
  std::string valueJson(int c, int p, int e) const {
    const std::string type = typeOf(p);
    if (type == "text") return R"([{"t":"Eintrag )" + std::to_string(e) + R"( Ärger"}])";
    if (type == "number") return R"({"n":)" + std::to_string(e) + ".0}";
    if (type == "select" || type == "status") return R"({"o":")" + option(c, p, e % 3) + R"("})";
    if (type == "multi_select") return R"({"o":[")" + option(c, p, e % 3) + R"(",")" + option(c, p, 2) + R"("]})";
    if (type == "date") return R"({"s":"2024-03-05"})";
    if (type == "checkbox") return R"({"c":true})";
    return R"({"u":"https://example.org/)" + std::to_string(e) + R"("})";
  }

  // Rows of one collection written directly, with the projections and value
  // search rows the engine would write.
  void fillCollection(SqlSession& s, int c) {
    // The collection is itself a page, and it goes in first because the entries name it as parent
    // and as collection. Below, properties come before their options, and values after both, so a
    // row is written after the rows it refers to.
    s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
              "VALUES (?, 'collection', ?, 'a0', 1, 1, 1, 'h')",
              {collection(c), "Sammlung " + std::to_string(c)});
    std::vector<SqlArgs> pages, properties, options, values;
    for (int p = 0; p < kProperties; ++p) {
      properties.push_back({property(c, p), collection(c), "Feld " + std::to_string(p), typeOf(p), "a" + std::to_string(p)});
      // Three options for each property whatever its type, which makes 60 per collection.
      // valueJson picks options by e % 3, so this count and that divisor belong together.
      for (int o = 0; o < 3; ++o) {
        options.push_back({option(c, p, o), property(c, p), "Wahl " + std::to_string(o), o == 0 ? "todo" : "done"});
      }
    }
    for (int e = 0; e < entriesOf(c); ++e) pages.push_back({entry(c, e), collection(c), collection(c), "Eintrag " + std::to_string(e)});
    s.executeBatch("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, updated_at, "
                   "edited_at, hlc) VALUES (?, ?, ?, 'page', ?, 'a0', 1, 1, 1, 'h')",
                   pages);
    s.executeBatch("INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, created_at, updated_at, "
                   "hlc) VALUES (?, ?, ?, ?, '{}', ?, 1, 1, 'h')",
                   properties);
    s.executeBatch("INSERT INTO property_options (uid, property_uid, name, status_group, sort_key, updated_at, hlc) "
                   "VALUES (?, ?, ?, ?, 'a0', 1, 'h')",
                   options);
    std::vector<SqlArgs> search;
    for (int e = 0; e < entriesOf(c); ++e) {
      for (int p = 0; p < kProperties; ++p) {
        const std::string json = valueJson(c, p, e);
        // The entry uid has a fixed length, so the appended property number cannot blend into it:
        // 32 characters and then "12" is property 12 and nothing else.
        std::string rowUid = entry(c, e);
        rowUid += std::to_string(p);  // unique, as the derived uid is
        values.push_back({entry(c, e), property(c, p), json, rowUid});
        const std::string type = typeOf(p);
        // Only these types get a search row here, which is 8 of the 20 properties: three text,
        // three select and two url. A small collection thus adds 200 * 8 = 1,600 search rows and
        // the large one 80,000 at the default size.
        if (type == "text" || type == "select" || type == "url") {
          search.push_back({"p:" + entry(c, e) + ":" + property(c, p), entry(c, e)});
        }
      }
    }
    s.executeBatch("INSERT INTO property_values (page_uid, property_uid, value, updated_at, hlc, uid) "
                   "VALUES (?, ?, ?, 1, 'h', ?)",
                   values);
    insertSearchRows(s, search, 'p');
  }
  // Writes each ref, a pair of ref text and page uid, as one row of search_rows and one in each of
  // the two full-text tables. The id of the first row becomes the rowid of the other two, and
  // later deletes find the full-text rows through this shared number. That is why the rows go in
  // one at a time and not as a batch.
  void insertSearchRows(SqlSession& s, const std::vector<SqlArgs>& refs, char kind) {
    for (const SqlArgs& ref : refs) {
      s.execute(std::string("INSERT INTO search_rows (kind, ref, page_uid) VALUES ('") + kind + "', ?, ?)", ref);
      // Has to be read before the next insert, which would replace the last rowid.
      const std::int64_t id = s.lastInsertRowid();
      s.execute("INSERT INTO search_words (rowid, title, body) VALUES (?, '', 'eintrag arger wahl')", {id});
      s.execute("INSERT INTO search_grams (rowid, body) VALUES (?, 'eintrag arger wahl')", {id});
    }
  }
  // Block rows up to the wanted number of search rows.
  void fillSearchRows(SqlSession& s) {
    // Counts what the collections have already added and fills up the difference. With the default
    // sizes fillCollection adds 80,000 + 49 * 1,600 = 158,400 rows, which leaves about 441,600 to
    // add here. If the count is already at or above searchRows, the loop adds nothing. The rows
    // are spread over the entries of the large collection by i % entries.
    const std::int64_t have = s.select("SELECT COUNT(*) AS n FROM search_rows").at(0).integer("n");
    std::vector<SqlArgs> refs;
    for (std::int64_t i = have; i < searchRows; ++i) refs.push_back({"b:" + uid("b", i), entry(0, static_cast<int>(i % entries))});
    insertSearchRows(s, refs, 'b');
  }

  // Runs one statement on the bare connection. bareValue takes a negative result as no row found,
  // and the vacuum loop compares the result with 0.
  std::int64_t bareRun(const char* sql, const std::vector<bench::BareConnection::Arg>& args = {}) {
    return bare->run(sql, args);
  }
  // One value row with its search row, as setValue writes them.
  void bareValue(const std::string& page, const std::string& prop, const std::string& json, const std::string& text) {
    // Inserts the cell, or updates it if the page already has a value for this property. The uid
    // is missing from the update list, so an existing row keeps the one it was filled with, and
    // page + prop is used for new rows alone.
    bareRun("INSERT INTO property_values (page_uid, property_uid, value, text_value, num_value, num_value2, "
            "legacy_value, updated_at, hlc, uid) VALUES (?, ?, ?, ?, NULL, NULL, NULL, 2, ?, ?) "
            "ON CONFLICT(page_uid, property_uid) DO UPDATE SET value = excluded.value, text_value = excluded.text_value, "
            "updated_at = excluded.updated_at, hlc = excluded.hlc",
            {page, prop, json, SearchText::normalize(text), sink.nextStamp(), page + prop});
    const std::string ref = "p:" + page + ":" + prop;
    // The ref has the same form as in fillCollection, so cells filled with a search row are found
    // here and keep their id.
    std::int64_t id = bareRun("SELECT id FROM search_rows WHERE ref = ?", {ref});
    if (id < 0) {
      bareRun("INSERT INTO search_rows (kind, ref, page_uid) VALUES ('p', ?, ?)", {ref, page});
      id = sqlite3_last_insert_rowid(bare->handle());
    } else {
      // The full-text rows are removed before new ones are inserted under the same rowid. The
      // search_rows row stays as it is, since neither its ref nor its page changes.
      bareRun("DELETE FROM search_words WHERE rowid = ?", {id});
      bareRun("DELETE FROM search_grams WHERE rowid = ?", {id});
    }
    bareRun("INSERT INTO search_words (rowid, title, body) VALUES (?, '', ?)", {id, SearchText::normalize(text)});
    bareRun("INSERT INTO search_grams (rowid, body) VALUES (?, ?)", {id, SearchText::normalize(text)});
  }
};

// main hands this pointer to bench::runWithWorld, and world() dereferences it, so world() may be
// called only while a world exists, which means from inside the benchmarks.
std::unique_ptr<World> theWorld;
World& world() { return *theWorld; }

bench::EngineBareTotals totals;

// Passes one measured time on to the shared totals. Both variants of a benchmark give the same
// work name and differ in the engine flag, which is what lets the totals set them side by side.
void record(benchmark::State& state, const std::string& work, bool engine, Elapsed elapsed) {
  totals.record(state, work, engine, elapsed);
}

void BM_SetOneCell(benchmark::State& state) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  // Looked up once, outside the timed part. The result is dereferenced directly, so property 0 of
  // collection 0 must exist, as fillCollection guarantees.
  const PropertyDef property = *finish(w.db->run([&](SqlSession& s) { return w.repository->propertyByUid(s, w.property(0, 0)); }));
  long n = 0;
  for (auto _ : state) {
    // Walks through the entries of the large collection and starts over at its end: with 10,000
    // entries, run 10,000 writes entry 0 again. The text carries the running number, so a cell
    // never gets the value it already holds within one run.
    const std::string page = w.entry(0, static_cast<int>(n % w.entries));
    const std::string text = "Neuer Text " + std::to_string(n++);
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      PropertyValue value = TextValue{BlockText::fromJson(nlohmann::ordered_json::parse(R"([{"t":")" + text + R"("}])"))};
      // The page and the value are copied into the body, the rest is held by reference. Those
      // references stay valid because finish waits for the task before the iteration ends.
      auto body = [&, page, value](SqlSession& s) { w.repository->setValue(s, page, property, value); };
      finish(w.unitOfWork->runLabelled("collections", std::move(body)));
    } else {
      // Takes the write lock at once and puts the cell, its search rows and the page's edit time
      // into a single commit.
      w.bare->exec("BEGIN IMMEDIATE");
      w.bareValue(page, property.uid, R"([{"t":")" + text + R"("}])", text);
      w.bareRun("UPDATE pages SET edited_at = 3 WHERE uid = ?", {page});
      w.bare->exec("COMMIT");
    }
    record(state, "setValue one cell", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

// A select property of the large collection becomes a status property and
// back: every value is re-projected and re-indexed.
void BM_ReencodeTypeChange(benchmark::State& state) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  PropertyDef property = *finish(w.db->run([&](SqlSession& s) { return w.repository->propertyByUid(s, w.property(0, 2)); }));
  for (auto _ : state) {
    // Switches on each iteration, so there is always a real type change. Starting from select, the
    // four iterations go status, select, status, select, and the second variant finds the property
    // as the first one did.
    property.type = property.type == "select" ? "status" : "select";
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      // The definition returned by updateProperty replaces the local one, so the re-encoding and
      // the next iteration work with what was stored. Both steps belong to one unit of work.
      auto body = [&](SqlSession& s) { property = w.repository->updateProperty(s, property); w.repository->reencodeValues(s, property); };
      finish(w.unitOfWork->runLabelled("collections", std::move(body)));
    } else {
      w.bare->exec("BEGIN IMMEDIATE");
      w.bareRun("UPDATE properties SET type = ?, hlc = ? WHERE uid = ?", {property.type, w.sink.nextStamp(), property.uid});
      // Rewrites every value of the property through bareValue, one upsert and a renewed set of
      // full-text rows per entry. The JSON is the filled one, while the searchable text is the
      // same for all entries.
      for (int e = 0; e < w.entries; ++e) w.bareValue(w.entry(0, e), property.uid, w.valueJson(0, 2, e), "Wahl 1");
      w.bare->exec("COMMIT");
    }
    record(state, "reencode 10k-entry type change", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

// One small collection's 20 properties at a time, among all search rows.
void BM_PurgeTwentyProperties(benchmark::State& state) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  for (auto _ : state) {
    // The counter lives in the world and is shared by the bare and the engine run, because a
    // purged collection has nothing left to measure. After SkipWithError the loop has to be left
    // by hand.
    if (w.nextPurged >= kCollections) {
      state.SkipWithError("no collection left to purge");
      break;
    }
    const int c = w.nextPurged++;
    std::vector<std::string> uids;
    for (int p = 0; p < kProperties; ++p) uids.push_back(w.property(c, p));
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      auto body = [&](SqlSession& s) { SchemaPurgeStore(*w.context).purgeProperties(s, uids); };
      finish(w.unitOfWork->runLabelled("collections", std::move(body)));
    } else {
      const std::string collection = w.collection(c);
      w.bare->exec("BEGIN IMMEDIATE");
      // The tombstones come first, because they are selected from the very rows that are deleted
      // below. For one small collection that is 200 * 20 = 4,000 values, 60 options and 20
      // properties.
      w.bareRun("INSERT OR REPLACE INTO sync_tombstones (entity, uid, hlc, deleted_at) SELECT 'property_value', v.uid, "
                "'h', 1 FROM property_values v JOIN properties p ON p.uid = v.property_uid WHERE p.collection_uid = ?",
                {collection});
      w.bareRun("INSERT OR REPLACE INTO sync_tombstones (entity, uid, hlc, deleted_at) SELECT 'property_option', o.uid, "
                "'h', 1 FROM property_options o JOIN properties p ON p.uid = o.property_uid WHERE p.collection_uid = ?",
                {collection});
      w.bareRun("INSERT OR REPLACE INTO sync_tombstones (entity, uid, hlc, deleted_at) SELECT 'property', uid, 'h', 1 "
                "FROM properties WHERE collection_uid = ?",
                {collection});
      // A value's ref is "p:", the 32-character entry uid, ":" and the property uid. That puts 35
      // characters in front, and substr counts from 1, so the property uid starts at 36. Both
      // full-text tables are cleared before search_rows, which supplies their rowids.
      w.bareRun("DELETE FROM search_words WHERE rowid IN (SELECT id FROM search_rows WHERE kind = 'p' AND substr(ref, "
                "36) IN (SELECT uid FROM properties WHERE collection_uid = ?))",
                {collection});
      w.bareRun("DELETE FROM search_grams WHERE rowid IN (SELECT id FROM search_rows WHERE kind = 'p' AND substr(ref, "
                "36) IN (SELECT uid FROM properties WHERE collection_uid = ?))",
                {collection});
      w.bareRun("DELETE FROM search_rows WHERE kind = 'p' AND substr(ref, 36) IN (SELECT uid FROM properties WHERE "
                "collection_uid = ?)",
                {collection});
      w.bareRun("DELETE FROM property_values WHERE property_uid IN (SELECT uid FROM properties WHERE collection_uid = ?)",
                {collection});
      w.bareRun("DELETE FROM property_options WHERE property_uid IN (SELECT uid FROM properties WHERE collection_uid = ?)",
                {collection});
      // The properties go last, since the deletes above find their rows through them.
      w.bareRun("DELETE FROM properties WHERE collection_uid = ?", {collection});
      w.bare->exec("COMMIT");
    }
    record(state, "purge 20 properties", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

// The whole run with nothing to purge: orphan attachments, the quick check
// (forced each time) and the vacuum.
void BM_MaintenanceRun(benchmark::State& state) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  // Built once and reused by all iterations, so their construction is not timed.
  PurgeDeletedSchema purgeSchema(*w.context, *w.unitOfWork);
  RemoveAttachments removeAttachments(*w.context, *w.unitOfWork, w.noFiles);
  DatabaseMaintenance maintenance(*w.context, w.noTrash, purgeSchema, removeAttachments, QtTimerSource::instance());
  for (auto _ : state) {
    // Runs before the clock starts and outside a transaction, so it is committed by the time the
    // engine looks for the key.
    w.bare->exec("DELETE FROM meta WHERE \"key\" = 'last_quick_check'");
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      finish(maintenance.run());
    } else {
      // These three lookups are made for their cost alone and their results are dropped. The fills
      // never set deleted_at.
      w.bareRun("SELECT uid FROM properties WHERE deleted_at IS NOT NULL AND deleted_at < 1");
      w.bareRun("SELECT uid FROM property_options WHERE deleted_at IS NOT NULL AND deleted_at < 1");
      w.bareRun("SELECT uid FROM views WHERE deleted_at IS NOT NULL AND deleted_at < 1");
      w.bareRun("DELETE FROM attachments WHERE NOT EXISTS (SELECT 1 FROM pages p WHERE p.uid = attachments.page_uid)");
      w.bareRun("SELECT \"value\" FROM meta WHERE \"key\" = 'last_quick_check'");
      w.bareRun("PRAGMA quick_check");
      w.bareRun("INSERT OR REPLACE INTO meta (\"key\", \"value\") VALUES ('last_quick_check', '1')");
      // Each pass gives up to 256 free pages back to the file system. The loop ends early when no
      // free page is left, and at the latest after kVacuumPasses.
      for (int pass = 0; pass < DatabaseMaintenance::kVacuumPasses; ++pass) {
        if (w.bareRun("PRAGMA freelist_count") == 0) break;
        w.bareRun("PRAGMA incremental_vacuum(256)");
      }
    }
    record(state, "maintenance run", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

// Arg(0) is the bare variant and Arg(1) the engine. Manual time counts just the span measured
// inside the loop, not the preparation around it.
BENCHMARK(BM_SetOneCell)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReencodeTypeChange)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
// The iterations are fixed because each one uses up a collection: 10 for each variant take 20 of
// the 49. Repetitions draw on the same supply, so three of them would need 60 and run out.
BENCHMARK(BM_PurgeTwentyProperties)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MaintenanceRun)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The sizes are read from the world and not from the defaults, so the printed line shows what
  // the environment variables led to.
  return bench::runWithWorld(argc, argv, theWorld, [](const World& w) {
    std::printf("%d collections x %d properties, %d entries in the large one, %d search rows; engine / bare:\n",
                kCollections, kProperties, w.entries, w.searchRows);
    totals.print();
  });
}
