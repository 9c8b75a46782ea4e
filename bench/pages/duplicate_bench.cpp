// Copying a 500-page subtree with 20,000 blocks and 1,000 attachment rows
// against a bare row copy of the same pages, blocks and attachment rows with
// plain statements; and the linked-from query for 500 targets over 200,000
// links against the same SELECT on a bare connection.
//
// The copy does more than the bare rows: it rewrites references inside the
// copy, stamps every record, indexes every block for search and its page
// links. The ratios engine / bare of the same run are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "store/collections/collection_repository.h"
#include "store/duplicate/duplicate_page.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/pages/backlinks_store.h"
#include "store/pages/page_repository.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/unit_of_work.h"

#include "../store/bench_support.h"
#include "page_store_world.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::NullSink;
using bench::numbered;

constexpr int kSubtreePages = 500;
constexpr int kBlocksPerPage = 40;      // 20,000 blocks
constexpr int kAttachmentsPerPage = 2;  // 1,000 rows
// Children per page: page 0 is the parent of pages 1 to 8, page 1 of pages 9 to 16, and so on,
// which puts the 500 pages on four levels.
constexpr int kFanOut = 8;
constexpr int kTargets = 500;
constexpr int kLinkSourcePages = 1000;
constexpr int kLinkBlocksPerPage = 10;
constexpr int kLinksPerBlock = 20;  // 200,000 links
// A multiple of kTargets, so the chosen targets are evenly spaced. The 200,000 links spread over
// these pages give 40 links to each.
constexpr int kTargetPages = 5000;

// A 32-hex-digit uid from a kind digit and a number, as the store's own.
std::string uid(char kind, long n) {
  std::string text = std::to_string(n);
  // The number is padded with zeros to 31 digits: uid('7', 40) is a 7, 29 zeros and 40. The
  // leading digit keeps the number ranges apart, so page 5 and block 5 get different uids. The
  // number must not be negative.
  return std::string(1, kind) + std::string(31 - text.size(), '0') + text;
}

// The duplicator is built from the collection repository, so it is declared after it and destroyed
// before it.
struct World : bench::PageStoreWorld {
  std::unique_ptr<CollectionRepository> collections;
  std::unique_ptr<DuplicatePage> duplicator;
  std::unique_ptr<bench::BareConnection> bare;
  std::vector<std::string> targets;

  World() : PageStoreWorld("vellumo-bench-duplicate") {
    collections = std::make_unique<CollectionRepository>(*context, stamps);
    duplicator = std::make_unique<DuplicatePage>(*context, *pages, *collections, *unitOfWork, stamps);
    // The step is 5000 / 500 = 10, so the targets are pages 0, 10, 20 up to 4990.
    for (int i = 0; i < kTargets; ++i) targets.push_back(uid('7', i * (kTargetPages / kTargets)));
    // The data is committed before the bare connection opens the same file, so both sides read the
    // same rows.
    finish(db->transaction([](SqlSession& s) { fill(s); }));
    bare = std::make_unique<bench::BareConnection>(databaseFile());
  }

  // Collects the rows in memory first, then inserts pages, blocks, attachments and links in that
  // order, so a row is written after the rows whose uids it holds. A parent page also comes before
  // its children, since (p - 1) / 8 is less than p.
  static void fill(SqlSession& s) {
    std::vector<SqlArgs> pageRows;
    std::vector<SqlArgs> blockRows;
    std::vector<SqlArgs> attachmentRows;
    for (long p = 0; p < kSubtreePages; ++p) {
      // Page 0 is the root. Page 9 gets (9 - 1) / 8 = 1 as its parent.
      const SqlValue parent = p == 0 ? SqlValue(SqlNull{}) : SqlValue(uid('1', (p - 1) / kFanOut));
      pageRows.push_back({uid('1', p), parent, numbered("Seite ", p), numbered("a", p)});
      for (long b = 0; b < kBlocksPerPage; ++b) {
        // Numbers the blocks across the whole subtree: page 2, block 5 is 2 * 40 + 5 = 85.
        const long n = p * kBlocksPerPage + b;
        // Every block mentions a page inside the subtree and one outside.
        const std::string text = R"([{"t":"Absatz )" + std::to_string(n) + R"( "},{"p":")" + uid('1', (p + 1) % kSubtreePages) +
                                 R"("},{"p":")" + uid('7', n % kTargetPages) + R"("}])";
        blockRows.push_back({uid('2', n), uid('1', p), numbered("a", b), text, "Absatz " + std::to_string(n)});
      }
      for (long a = 0; a < kAttachmentsPerPage; ++a) {
        const long n = p * kAttachmentsPerPage + a;
        // The two attachments of a page hang on its first two blocks. The hash column holds 64
        // times 'a' or 64 times 'b', so the 1,000 rows share two values.
        attachmentRows.push_back({uid('3', n), uid('1', p), uid('2', p * kBlocksPerPage + a), std::string(64, 'a' + a)});
      }
    }
    // These pages have no parent, so they lie outside the subtree and a copy leaves them alone.
    for (long t = 0; t < kTargetPages; ++t) pageRows.push_back({uid('7', t), SqlValue(SqlNull{}), numbered("Ziel ", t), numbered("b", t)});
    std::vector<SqlArgs> linkRows;
    for (long p = 0; p < kLinkSourcePages; ++p) {
      pageRows.push_back({uid('5', p), SqlValue(SqlNull{}), numbered("Quelle ", p), numbered("c", p)});
      for (long b = 0; b < kLinkBlocksPerPage; ++b) {
        const long block = p * kLinkBlocksPerPage + b;
        blockRows.push_back({uid('6', block), uid('5', p), numbered("a", b), "[]", "Quelle " + std::to_string(block)});
        for (long l = 0; l < kLinksPerBlock; ++l) {
          // A block links to 20 consecutive target pages, wrapping at 5000: block 250 with l = 3
          // gives 5003 % 5000 = 3. With every tenth page a target, a block hits two of them, so
          // the query matches 20,000 links.
          linkRows.push_back({uid('5', p), uid('6', block), uid('7', (block * kLinksPerBlock + l) % kTargetPages)});
        }
      }
    }
    s.executeBatch("INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                   "VALUES (?, ?, 'page', ?, ?, 1, 1, 1, 'h')",
                   pageRows);
    s.executeBatch("INSERT INTO blocks (uid, page_uid, sort_key, type, text, plain, created_at, updated_at, hlc) "
                   "VALUES (?, ?, ?, 'paragraph', ?, ?, 1, 1, 'h')",
                   blockRows);
    s.executeBatch("INSERT INTO attachments (uid, page_uid, block_uid, sha256, ext, original_name, mime, size, "
                   "created_at, hlc) VALUES (?, ?, ?, ?, 'png', 'p.png', 'image/png', 10, 1, 'h')",
                   attachmentRows);
    s.executeBatch("INSERT OR IGNORE INTO links (source_page_uid, source_block_uid, target_page_uid, kind) "
                   "VALUES (?, ?, ?, 'mention')",
                   linkRows);
  }

  // The same pages, blocks and attachment rows under new uids, with the
  // tree's parents mapped, in one transaction of plain statements.
  void bareCopy() {
    // Takes the write lock at the start instead of at the first write. The maps must be filled
    // before the statements that join them: page_map before pages, block_map before blocks and
    // attachments.
    bare->exec("BEGIN IMMEDIATE");
    bare->exec("CREATE TEMP TABLE IF NOT EXISTS page_map (old TEXT PRIMARY KEY, new TEXT)");
    bare->exec("CREATE TEMP TABLE IF NOT EXISTS block_map (old TEXT PRIMARY KEY, new TEXT)");
    // The temporary tables live as long as the connection. Without emptying them, the second run
    // would insert the same old uids again and break the primary key.
    bare->exec("DELETE FROM page_map");
    bare->exec("DELETE FROM block_map");
    // Walks down from page 0, skipping trashed children together with what lies below them.
    // Sixteen random bytes in hex give 32 characters, the length uid() produces.
    bare->run("WITH RECURSIVE tree(uid) AS (SELECT ? UNION ALL SELECT p.uid FROM pages p JOIN tree t ON "
              "p.parent_uid = t.uid WHERE p.trashed_at IS NULL) "
              "INSERT INTO page_map SELECT uid, lower(hex(randomblob(16))) FROM tree",
              {uid('1', 0)});
    // A parent inside the subtree is replaced by its copy. The root's parent is not in the map, so
    // coalesce keeps the old value, here NULL. The copy therefore stands beside the original, and
    // the next run finds the same 500 pages again.
    bare->exec("INSERT INTO pages (uid, parent_uid, kind, title, icon, sort_key, is_template, full_width, "
               "created_at, updated_at, edited_at, hlc) SELECT m.new, coalesce(pm.new, p.parent_uid), p.kind, "
               "p.title, p.icon, p.sort_key, p.is_template, p.full_width, 2, 2, 2, 'h' FROM pages p "
               "JOIN page_map m ON m.old = p.uid LEFT JOIN page_map pm ON pm.old = p.parent_uid");
    bare->exec("INSERT INTO block_map SELECT b.uid, lower(hex(randomblob(16))) FROM blocks b "
               "JOIN page_map m ON m.old = b.page_uid");
    // The text is taken over unchanged, so a mention in a copied block still names the original
    // page.
    bare->exec("INSERT INTO blocks (uid, page_uid, sort_key, depth, type, text, props, plain, created_at, updated_at, "
               "hlc) SELECT bm.new, m.new, b.sort_key, b.depth, b.type, b.text, b.props, b.plain, 2, 2, 'h' "
               "FROM blocks b JOIN block_map bm ON bm.old = b.uid JOIN page_map m ON m.old = b.page_uid");
    // The left join keeps an attachment whose block is not in the map and gives it a NULL
    // block_uid.
    bare->exec("INSERT INTO attachments (uid, page_uid, block_uid, sha256, ext, original_name, mime, size, width, "
               "height, created_at, hlc) SELECT lower(hex(randomblob(16))), m.new, bm.new, a.sha256, a.ext, "
               "a.original_name, a.mime, a.size, a.width, a.height, a.created_at, a.hlc FROM attachments a "
               "JOIN page_map m ON m.old = a.page_uid LEFT JOIN block_map bm ON bm.old = a.block_uid");
    bare->exec("COMMIT");
  }

  // The linked-from query's statement with its arguments, stepped to the end.
  void bareBacklinks() {
    std::string sql =
        "SELECT DISTINCT p.uid AS page_uid, p.title, p.edited_at, p.archived_at, b.uid AS block_uid, b.plain, "
        "l.target_page_uid FROM links l JOIN pages p ON p.uid = l.source_page_uid "
        "JOIN blocks b ON b.uid = l.source_block_uid WHERE l.target_page_uid IN (";
    std::vector<bench::BareConnection::Arg> args;
    // One placeholder per target, with the arguments added in the same order. The row limit is the
    // last placeholder, so its argument has to follow the targets.
    for (std::size_t i = 0; i < targets.size(); ++i) {
      sql += i == 0 ? "?" : ", ?";
      args.emplace_back(targets[i]);
    }
    sql += ") AND p.trashed_at IS NULL AND p.is_template = 0 AND p.archived_at IS NULL "
           "ORDER BY p.edited_at DESC LIMIT ?";
    args.emplace_back(std::int64_t(BacklinksStore::kMaxRows));
    // The text is built on every call, but the first one is kept and run from then on. The number
    // of targets must therefore stay the same, or the arguments would no longer match the
    // placeholders.
    static const std::string kept = sql;  // the connection caches statements by address
    bare->run(kept.c_str(), args);
  }
};

// Handed to runWithWorld by main. It has to be filled before a benchmark calls world(), which
// dereferences it unchecked.
std::unique_ptr<World> theWorld;
World& world() { return *theWorld; }
// Both benchmarks add their engine and bare times here, and main prints them.
bench::EngineBareTotals totals;

void BM_DuplicateSubtree(benchmark::State& state) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      DuplicateRequest request;
      request.pageUid = uid('1', 0);
      // Waits for the copy to finish, so the clock covers all of it and the engine's work is over
      // before a bare run asks for the write lock.
      finish(w.duplicator->call(request));
    } else {
      w.bareCopy();
    }
    totals.record(state, "copy 500-page subtree", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

void BM_Backlinks(benchmark::State& state) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      // The targets are copied into the lambda, so that copy is part of the engine's time. Only
      // the row count comes back; the rows themselves are freed inside the call.
      const auto rows = finish(w.db->run([targets = w.targets](SqlSession& s) {
        return BacklinksStore::forPages(s, targets, false).size();
      }));
      benchmark::DoNotOptimize(rows);
    } else {
      w.bareBacklinks();
    }
    totals.record(state, "linked-from 500 targets", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

// Argument 0 is the bare copy, 1 the engine. A bare run leaves its copy committed, so the file
// grows with the iterations: five of them add 2,500 pages and 100,000 blocks. The fixed count
// bounds that growth.
BENCHMARK(BM_DuplicateSubtree)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// The bare query just reads, so repeating it does not change the data, and the library may choose
// how many iterations fill the minimum time.
BENCHMARK(BM_Backlinks)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theWorld, [](const World&) {
    std::printf("engine / bare of the same run:\n");
    totals.print();
  });
}
