// The block save against the same rows written with bare prepared
// statements in one transaction, in a database of many blocks with their
// search index and links: one edited block, 50 blocks, a 1,000-block paste
// and the deletion of a 5,000-block page.
//
// VELLUMO_BENCH_BLOCKS (default 300000) sets the size of the database: 20000
// gives a quick run. The ratios engine / bare are printed at the end.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <variant>

#include "model/blocks/inline_content.h"
#include "model/blocks/rich_text.h"
#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/write/save_blocks.h"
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
using bench::numbered;

// The fill writes batches of kFillBatch blocks and derives the page from the running count as done
// / kBlocksPerPage. The batches therefore go to pages 0, 2, 4 and so on with 1,000 blocks each,
// which averages 500 per page and leaves page 1 free for the edit benchmarks.
constexpr int kBlocksPerPage = 500;
constexpr int kFillBatch = 1000;

// Read twice, by the World constructor for the fill and by main for the printed line, so both have
// to go through this function to agree.
int databaseBlocks() {
  return bench::sizeFromEnv("VELLUMO_BENCH_BLOCKS", 300000, kFillBatch);
}

// The number n decides the sort key, the text and the mentioned page, so blocks with different
// numbers differ in content. The mention cycles through 97 names: block 100 points to number 100 %
// 97 = 3. It gives the save link rows to maintain as well as text to index.
Block makeBlock(const std::string& uid, const std::string& pageUid, long n) {
  Block block;
  block.uid = uid;
  block.pageUid = pageUid;
  block.sortKey = numbered("a", n);
  block.type = "paragraph";
  block.text = BlockText::fromJson(nlohmann::ordered_json::parse(
      R"([{"t":"Ärger und Freude im Absatz )" + std::to_string(n) + R"( "},{"p":"page)" + std::to_string(n % 97) + R"("}])"));
  block.createdAt = Block::Time(std::chrono::milliseconds(1768478400000));
  return block;
}

// The database, its engine and the bare connection, built once.
struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-save-blocks");
  std::unique_ptr<AppDatabase> db;
  NullSink sink;
  std::unique_ptr<StoreContext> context;
  std::unique_ptr<UnitOfWork> unitOfWork;
  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
  std::unique_ptr<bench::BareConnection> bare;
  // Counts up over the whole run and is never set back, so blocks made by different benchmarks
  // cannot share a uid.
  long nextUid = 0;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "db.sqlite");
    context = std::make_unique<StoreContext>(*db, sink, SystemClock::instance());
    unitOfWork = std::make_unique<UnitOfWork>(*db);
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
    const int total = databaseBlocks();
    // For 300,000 blocks this gives 602 pages, numbered 0 to 601. The two extra ones keep pages 1
    // and 2, which saveBlocks writes to, available in small databases too: 1,000 blocks give pages
    // 0 to 3.
    const int pages = total / kBlocksPerPage + 2;
    finish(db->transaction([pages](SqlSession& s) {
      std::vector<SqlArgs> rows;
      for (int p = 0; p < pages; ++p) rows.push_back({numbered("page", p), numbered("Seite ", p)});
      s.executeBatch("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                     "VALUES (?, 'page', ?, 'a0', 1, 1, 1, 'h')",
                     rows);
    }));
    // The fill goes through the engine's own save, so the search index and the links of the
    // database are the ones the engine writes. Each batch is awaited before the next one starts.
    for (long done = 0; done < total; done += kFillBatch) finish(saver->call(changes(done / kBlocksPerPage, kFillBatch)));
    // Opened after the fill, when the tables exist and their rows are committed.
    bare = std::make_unique<bench::BareConnection>(folder / "db.sqlite");
  }
  // Closes the bare connection, then the engine's, and deletes the files only when neither is
  // using them.
  ~World() {
    bare.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  // `count` new blocks on page `page`.
  BlockChanges changes(long page, int count) {
    // The two empty lists are the blocks to save and the uids to remove. Each call moves nextUid
    // on by count, so calling it twice for the same page adds new blocks and does not repeat the
    // earlier ones.
    BlockChanges c{numbered("page", page), {}, {}};
    for (int i = 0; i < count; ++i, ++nextUid) c.upserted.push_back(makeBlock(numbered("blk", nextUid), c.pageUid, nextUid));
    return c;
  }

  std::int64_t bareRun(const char* sql, const std::vector<bench::BareConnection::Arg>& args) {
    return bare->run(sql, args);
  }

  // The rows the save writes (blocks, search rows with both full-text rows,
  // links, the page's edit time), with plain statements in one transaction.
  void bareWrite(const std::vector<Block>& blocks) {
    bare->exec("BEGIN IMMEDIATE");
    for (const Block& b : blocks) {
      const std::string plain = InlineContent::toPlainText(b.text);
      const std::string ref = "b:" + b.uid;
      // Replaces the whole row when the uid exists, so a repeated save leaves one row per block.
      // Each block takes a fresh stamp from the sink.
      bareRun("INSERT OR REPLACE INTO blocks (uid, page_uid, sort_key, depth, type, text, props, plain, created_at, "
              "updated_at, hlc, base_hlc, local_edit) VALUES (?, ?, ?, 0, ?, ?, '{}', ?, 1, 2, ?, NULL, 1)",
              {b.uid, b.pageUid, b.sortKey, b.type, b.text.toJsonText(), plain, sink.nextStamp()});
      // An existing search row keeps its id and just its full-text rows are renewed. For a new
      // block the id has to be read straight after the insert, before the full-text inserts change
      // the last rowid.
      std::int64_t id = bareRun("SELECT id FROM search_rows WHERE ref = ?", {ref});
      if (id < 0) {
        bareRun("INSERT INTO search_rows (kind, ref, page_uid) VALUES ('b', ?, ?)", {ref, b.pageUid});
        id = sqlite3_last_insert_rowid(bare->handle());
      } else {
        bareRun("DELETE FROM search_words WHERE rowid = ?", {id});
        bareRun("DELETE FROM search_grams WHERE rowid = ?", {id});
      }
      bareRun("INSERT INTO search_words (rowid, title, body) VALUES (?, '', ?)", {id, plain});
      bareRun("INSERT INTO search_grams (rowid, body) VALUES (?, ?)", {id, plain});
      // The old links of the block are dropped first, because a mention that is no longer in the
      // text would otherwise stay behind.
      bareRun("DELETE FROM links WHERE source_block_uid = ?", {b.uid});
      for (const std::string& target : RichText::pageLinkTargets(b.text)) {
        bareRun("INSERT OR REPLACE INTO links (source_page_uid, source_block_uid, target_page_uid, kind) "
                "VALUES (?, ?, ?, 'mention')",
                {b.pageUid, b.uid, target});
      }
    }
    // Takes the page from the first block, so all blocks of one call must belong to the same page.
    // The check for an empty list is needed because front() has no element to return there.
    if (!blocks.empty()) bareRun("UPDATE pages SET edited_at = 3 WHERE uid = ?", {blocks.front().pageUid});
    bare->exec("COMMIT");
  }
  // The rows the delete removes and writes: blocks, search rows, links and
  // one tombstone per block.
  void bareDeletePage(const std::string& pageUid) {
    bare->exec("BEGIN IMMEDIATE");
    // The order matters twice: the tombstones are read from blocks before these are deleted, and
    // the full-text rows are found through search_rows, so they go before it. The pages row is
    // left alone.
    bareRun("INSERT OR REPLACE INTO sync_tombstones (entity, uid, hlc, deleted_at) "
            "SELECT 'block', uid, hlc, 1 FROM blocks WHERE page_uid = ?",
            {pageUid});
    bareRun("DELETE FROM search_words WHERE rowid IN (SELECT id FROM search_rows WHERE page_uid = ?)", {pageUid});
    bareRun("DELETE FROM search_grams WHERE rowid IN (SELECT id FROM search_rows WHERE page_uid = ?)", {pageUid});
    bareRun("DELETE FROM search_rows WHERE page_uid = ?", {pageUid});
    bareRun("DELETE FROM links WHERE source_page_uid = ?", {pageUid});
    bareRun("DELETE FROM blocks WHERE page_uid = ?", {pageUid});
    bare->exec("COMMIT");
  }
};

// Made in main and dropped there, while the event loop's application lives.
std::unique_ptr<World> theWorld;
World& world() { return *theWorld; }

bench::EngineBareTotals totals;

void record(benchmark::State& state, const std::string& work, bool engine, Elapsed elapsed) {
  totals.record(state, work, engine, elapsed);
}

// Saves `count` blocks of one page: new ones for a paste, else the same
// ones edited again.
void saveBlocks(benchmark::State& state, const std::string& work, int count, bool fresh) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  // Saved once before the clock runs, so that the edit variants meet existing rows from the first
  // iteration and measure replacing, not inserting.
  BlockChanges edited = w.changes(1, count);
  finish(w.saver->call(edited));
  for (auto _ : state) {
    // The copy or the new blocks are made outside the timed span. Since the engine branch moves
    // its argument away, the edit variant needs this copy to keep edited intact for the next
    // iteration.
    BlockChanges changes = fresh ? w.changes(2, count) : edited;
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      finish(w.saver->call(std::move(changes)));
    } else {
      w.bareWrite(changes.upserted);
    }
    record(state, work, engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

void BM_SaveOneBlock(benchmark::State& state) { saveBlocks(state, "save 1 block", 1, false); }
void BM_SaveFiftyBlocks(benchmark::State& state) { saveBlocks(state, "save 50 blocks", 50, false); }
void BM_PasteThousandBlocks(benchmark::State& state) { saveBlocks(state, "paste 1000 blocks", 1000, true); }

void BM_DeletePage(benchmark::State& state) {
  constexpr int kPageBlocks = 5000;
  World& w = world();
  const bool engine = state.range(0) == 1;
  // Starts at 0 in each variant, so the bare and the engine run use the same page names. That
  // works because an iteration empties its page again, and the refilled blocks have new uids.
  long page = 0;
  for (auto _ : state) {
    BlockChanges filled{numbered("doomed", page++), {}, {}};
    // Builds the page from five parts of 1,000, so kPageBlocks should stay a multiple of
    // kFillBatch or the page gets larger than named. The parts are made for page 0 and then moved
    // to the doomed page by overwriting pageUid.
    for (int i = 0; i < kPageBlocks; i += kFillBatch) {
      BlockChanges part = w.changes(0, kFillBatch);
      for (Block& b : part.upserted) b.pageUid = filled.pageUid;
      filled.upserted.insert(filled.upserted.end(), part.upserted.begin(), part.upserted.end());
    }
    // Both variants fill the page through the engine and untimed, so they delete rows of the same
    // kind.
    finish(w.saver->call(filled));
    BlockChanges removal{filled.pageUid, {}, {}};
    for (const Block& b : filled.upserted) removal.removed.insert(b.uid);
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      finish(w.saver->call(std::move(removal)));
    } else {
      w.bareDeletePage(filled.pageUid);
    }
    record(state, "delete 5000-block page", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

BENCHMARK(BM_SaveOneBlock)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SaveFiftyBlocks)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
// A fixed number of iterations, because each paste stays in the database: 20 of them add 20,000
// blocks to page 2 per variant. The edits above leave the number of blocks unchanged and can run
// for a minimum time.
BENCHMARK(BM_PasteThousandBlocks)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeletePage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theWorld, [](const World&) {
    std::printf("database of %d blocks; engine / bare of the same run:\n", databaseBlocks());
    totals.print();
  });
}
