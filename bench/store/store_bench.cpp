// The store engine against the same work done with bare sqlite3 calls:
// creating a new database, upgrading a large version-1 file, and the
// VACUUM INTO safety copy of a large file.
//
// VELLUMO_BENCH_SCALE (default 1) scales every size: 0.01 gives a quick run.
// Compare each BM_<Work>/engine with BM_<Work>/bare of the same run.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/engine/app_database.h"
#include "store/engine/database_opener.h"
#include "store/engine/derived_uid.h"
#include "store/engine/hlc_text.h"
#include "store/engine/schema.h"

namespace {

using vellumo::AppDatabase;
using vellumo::SqlSession;

// atof gives 0 for text that is not a number, and the lower bound turns that into 0.0001, so the
// scale is always positive.
double scale() {
  const char* text = std::getenv("VELLUMO_BENCH_SCALE");
  return text ? std::max(0.0001, std::atof(text)) : 1.0;
}
// Never less than one row: 300,000 at scale 0.01 becomes 3,000, and a small count at a tiny scale
// becomes 1 and not 0. versionOneFile divides by the page count, so it needs this.
int scaled(int n) { return std::max(1, static_cast<int>(n * scale())); }

// "p12", "b7", ...: built by appending, which GCC 12 does not misreport.
std::string name(char prefix, int i) {
  std::string text(1, prefix);
  text += std::to_string(i);
  return text;
}

std::filesystem::path benchFolder() {
  // The static makes the emptying and creating happen on the first call alone; later calls return
  // the same path with the files made so far. The process id keeps two runs at the same time
  // apart.
  static const auto folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("vellumo-bench-store-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// Runs a QCoro task to its end on this thread's event loop.
template <typename T>
void finish(QCoro::Task<T> task) {
  // The task may finish before runner() returns. In that case quit() was called on a loop that was
  // not yet running and has no effect, so starting the loop afterwards would wait forever; the
  // done flag prevents this. The lambda holds everything by reference, which is fine because this
  // function does not return before the task has ended.
  QEventLoop loop;
  bool done = false;
  auto runner = [&]() -> QCoro::Task<void> {
    co_await std::move(task);
    done = true;
    loop.quit();
  };
  auto running = runner();
  if (!done) loop.exec();
}

void check(int rc, sqlite3* db, const char* what) {
  // Covers the good results of both uses: SQLITE_OK from preparing, and SQLITE_ROW or SQLITE_DONE
  // from a step.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is copied before sqlite3_free releases the buffer that SQLite allocated for it.
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message + " in " + sql);
  }
}

// A prepared statement run once per row, reset and rebound each time.
struct Prepared {
  // Owns the statement but not the connection. It must be destroyed before sqlite3_close, which
  // refuses to close while a statement is still open; the bare blocks in the functions below exist
  // for that. A copy would finalize the same statement a second time, so use it in place.
  Prepared(sqlite3* connection, const std::string& sql) : db(connection) {
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, sql.c_str());
  }
  ~Prepared() { sqlite3_finalize(stmt); }
  Prepared& text(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so temporaries such as
    // name('p', i) can be bound. Parameter numbers start at 1.
    sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Prepared& integer(int i, sqlite3_int64 v) {
    sqlite3_bind_int64(stmt, i, v);
    return *this;
  }
  void run() {
    check(sqlite3_step(stmt), db, "step");
    // A statement that has been stepped has to be reset before it can be bound again. The bindings
    // themselves survive the reset, so a parameter that is not bound anew keeps its last value.
    sqlite3_reset(stmt);
  }
  sqlite3* db;
  sqlite3_stmt* stmt = nullptr;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- creation -------------------------------------------------------------

void createWithEngine(const std::filesystem::path& file) {
  // The trivial query is awaited so that the database is really open before it is closed. Closing
  // is part of the measured work, as it is in createBare.
  auto db = AppDatabase::openInBackground(file);
  finish(db->run([](SqlSession& s) { s.select("SELECT 1"); }));
  finish(db->closeQuietly());
}

void createBare(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  exec(db, "PRAGMA auto_vacuum = INCREMENTAL; PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL; "
           "PRAGMA secure_delete = ON; BEGIN IMMEDIATE");
  for (const auto& entity : vellumo::Schema::allEntities()) exec(db, entity.statement());
  // The version is written in the same transaction as the tables, so the file has both or neither.
  exec(db, "PRAGMA user_version = 4; COMMIT");
  sqlite3_close(db);
}

void BM_CreateDatabase(benchmark::State& state) {
  const bool engine = state.range(0) == 1;
  const auto file = benchFolder() / "create.sqlite";
  for (auto _ : state) {
    state.PauseTiming();
    // The WAL and shared-memory files go together with the database, as they must not be left
    // beside a new file of the same name.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    state.ResumeTiming();
    engine ? createWithEngine(file) : createBare(file);
  }
  state.SetLabel(engine ? "engine" : "bare");
}
// Real time is used because the engine variant waits in an event loop, and that waiting would not
// show in this thread's CPU time.
BENCHMARK(BM_CreateDatabase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- upgrade of a version-1 file -------------------------------------------

const std::filesystem::path& versionOneFile() {
  // Built once on first use and never opened for writing again; the upgrade benchmark works on
  // copies of it.
  static const auto file = [] {
    const auto path = benchFolder() / "v1-pristine.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(path.string().c_str(), &db);
    exec(db, readFile(std::filesystem::path(VELLUMO_STORE_FIXTURES) / "v1_tables.sql"));
    // The upgrade alters this table and adds an index to it, so it has to exist even if the
    // fixture does not create it.
    exec(db, "CREATE TABLE IF NOT EXISTS relation_links (from_page_uid TEXT NOT NULL, property_uid TEXT NOT NULL, "
             "to_page_uid TEXT NOT NULL, sort_key TEXT NOT NULL, updated_at INTEGER NOT NULL, hlc TEXT NOT NULL, "
             "PRIMARY KEY(from_page_uid, property_uid, to_page_uid))");
    exec(db, "BEGIN");
    const int pages = scaled(20000), blocks = scaled(300000), values = scaled(200000);
    {
    // The three statements live in their own block, so they are finalized before the connection is
    // closed.
    Prepared page(db, "INSERT INTO pages (uid, kind, sort_key, created_at, updated_at, edited_at, hlc) "
                      "VALUES (?, 'page', 'a0', 1, ?, 1, ?)");
    for (int i = 0; i < pages; ++i) page.text(1, name('p', i)).integer(2, 1700000000000 + i).text(3, "0018bcfe56800-0001-1234abcd").run();
    Prepared block(db, "INSERT INTO blocks (uid, page_uid, sort_key, type, plain, created_at, updated_at, hlc) "
                       "VALUES (?, ?, 'a0', 'paragraph', 'some text of a block', 1, ?, ?)");
    for (int i = 0; i < blocks; ++i) {
      block.text(1, name('b', i)).text(2, name('p', i % pages)).integer(3, 1700000000000 + i)
          .text(4, "0018bcfe56800-0002-1234abcd").run();
    }
    // These stamps do not have the form of the ones above, which gives the stamp rewrite of the
    // upgrade values to convert.
    Prepared value(db, "INSERT INTO property_values (page_uid, property_uid, value, updated_at, hlc) "
                       "VALUES (?, ?, '{\"n\":1}', ?, 'legacy')");
    for (int i = 0; i < values; ++i) {
      // The pair of page and property is unique: the page runs through i % pages while the
      // property changes after a full round. With 20,000 pages, value 45,000 belongs to p5000 and
      // q2.
      value.text(1, name('p', i % pages)).text(2, name('q', i / pages)).integer(3, 1700000000000 + i).run();
    }
    }
    exec(db, "COMMIT; PRAGMA user_version = 1");
    sqlite3_close(db);
    return path;
  }();
  return file;
}

// Opening an older file is what starts the upgrade, so the steps are the same as for creating one.
void upgradeWithEngine(const std::filesystem::path& file) { createWithEngine(file); }

// The upgrade's statements run by hand: the same values, the same order.
void upgradeBare(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  exec(db, "PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL; PRAGMA secure_delete = ON; BEGIN IMMEDIATE");
  // The empty default marks the rows that have no uid yet, and the query below selects by it.
  exec(db, "ALTER TABLE blocks ADD COLUMN base_hlc TEXT; ALTER TABLE blocks ADD COLUMN local_edit INTEGER NOT NULL "
           "DEFAULT 0; ALTER TABLE property_values ADD COLUMN uid TEXT NOT NULL DEFAULT ''; ALTER TABLE "
           "relation_links ADD COLUMN uid TEXT NOT NULL DEFAULT ''; ALTER TABLE attachments ADD COLUMN blob_id TEXT");
  exec(db, vellumo::Schema::syncTombstones().createStatement());
  {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT page_uid, property_uid FROM property_values WHERE uid = ''", -1, &select, nullptr);
    // The keys are collected first and the rows updated afterwards. Updating while the query is
    // still running would change the column it filters on. The strings also have to be copied,
    // since a column's text is valid only until the next step.
    std::vector<std::pair<std::string, std::string>> keys;
    while (sqlite3_step(select) == SQLITE_ROW) {
      keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
    }
    sqlite3_finalize(select);
    Prepared update(db, "UPDATE property_values SET uid = ? WHERE page_uid = ? AND property_uid = ?");
    for (const auto& [page, property] : keys) {
      update.text(1, vellumo::DerivedUid::propertyValue(page, property)).text(2, page).text(3, property).run();
    }
  }
  for (const char* table : {"pages", "blocks", "properties", "property_options", "property_values", "relation_links",
                            "views", "attachments"}) {
    // attachments is read by its creation time, the other tables by their last update. The time is
    // passed along with the stamp to HlcText::normalize.
    const std::string t = std::string(table) == "attachments" ? "created_at" : "updated_at";
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, ("SELECT rowid AS r, hlc, " + t + " AS t FROM " + table).c_str(), -1, &select, nullptr);
    std::vector<std::pair<sqlite3_int64, std::string>> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
      rows.emplace_back(sqlite3_column_int64(select, 0),
                        vellumo::HlcText::normalize(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                                    sqlite3_column_int64(select, 2)));
    }
    sqlite3_finalize(select);
    Prepared update(db, std::string("UPDATE ") + table + " SET hlc = ? WHERE rowid = ?");
    // Every row is written back, whether or not its stamp changed. At scale 1 the fill alone
    // accounts for 520,000 updates: 20,000 pages, 300,000 blocks and 200,000 values.
    for (const auto& [rowid, stamp] : rows) update.text(1, stamp).integer(2, rowid).run();
  }
  // Created after the uids are filled in, so the index is built once over the final values and not
  // maintained through each update.
  exec(db, vellumo::Schema::index("values_uid").statement);
  exec(db, vellumo::Schema::index("relation_uid").statement);
  exec(db, vellumo::Schema::executedRequests().createStatement());
  exec(db, "ALTER TABLE pages ADD COLUMN full_width INTEGER NOT NULL DEFAULT 0; PRAGMA user_version = 4; COMMIT");
  sqlite3_close(db);
}

void BM_UpgradeVersionOne(benchmark::State& state) {
  const bool engine = state.range(0) == 1;
  // Fetched before the loop, so building the file is not part of the measured time.
  const auto& pristine = versionOneFile();
  const auto file = benchFolder() / "v1-work.sqlite";
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    // copy_file fails if the target exists, so the removal above has to come first. Copying the
    // one file is enough, because the pristine database was closed and was not in WAL mode.
    std::filesystem::copy_file(pristine, file);
    state.ResumeTiming();
    engine ? upgradeWithEngine(file) : upgradeBare(file);
  }
  state.SetLabel(engine ? "engine" : "bare");
}
BENCHMARK(BM_UpgradeVersionOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// --- VACUUM INTO safety copy -------------------------------------------------

const std::filesystem::path& largeFile() {
  static const auto file = [] {
    const auto path = benchFolder() / "large.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(path.string().c_str(), &db);
    exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE blocks (uid TEXT NOT NULL PRIMARY KEY, plain TEXT NOT NULL)");
    exec(db, "BEGIN");
    // About 1 KB per row: 500 MB at scale 1.
    const int rows = scaled(500000);
    const std::string body(1000, 'x');
    {
      // Finalized at the end of this block, before the commit and the close. Closing the last
      // connection also moves the WAL contents into the main file, whose size BM_SafetyCopy
      // reports.
      Prepared insert(db, "INSERT INTO blocks (uid, plain) VALUES (?, ?)");
      for (int i = 0; i < rows; ++i) insert.text(1, name('r', i)).text(2, body).run();
    }
    exec(db, "COMMIT; PRAGMA user_version = 1");
    sqlite3_close(db);
    return path;
  }();
  return file;
}

void BM_SafetyCopy(benchmark::State& state) {
  const bool engine = state.range(0) == 1;
  const auto& source = largeFile();
  const auto folder = benchFolder() / "safety";
  // A fixed time, so each iteration passes the same arguments.
  const auto now = vellumo::Clock::TimePoint(std::chrono::milliseconds(1768478400000));
  for (auto _ : state) {
    state.PauseTiming();
    // VACUUM INTO refuses a target file that already has content, so each iteration starts with an
    // empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
    if (engine) {
      vellumo::DatabaseOpener::safetyCopy(source, now, folder);
    } else {
      sqlite3* db = nullptr;
      sqlite3_open(source.string().c_str(), &db);
      exec(db, "PRAGMA user_version");
      {
        // The temporary is finalized at the end of the statement, before the connection is closed.
        // No transaction may be open here, since VACUUM cannot run inside one.
        Prepared(db, "VACUUM INTO ?").text(1, (folder / "bare.sqlite").string()).run();
      }
      sqlite3_close(db);
    }
  }
  state.SetLabel(engine ? "engine" : "bare");
  // The size of the source file, not of the copy, in units of a million bytes.
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(source)) / 1e6;
}
BENCHMARK(BM_SafetyCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before the benchmarks run, because finish starts a QEventLoop, which needs an
  // application object.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after the last benchmark, since the pristine and the large file are kept in this folder
  // and shared between iterations.
  std::filesystem::remove_all(benchFolder());
  return 0;
}
