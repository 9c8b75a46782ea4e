// A real database in a temporary folder holding one page of mixed blocks
// (bench/editor/mixed_page.h), the store parts that read and save it, and a
// plain connection that reads the same rows for the bare baselines.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/pages/page_reader.h"
#include "store/pages/page_repository.h"
#include "store/write/save_blocks.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

#include "../editor/mixed_page.h"
#include "../store/bench_support.h"
#include "page_store_world.h"

namespace vellumo::bench {

struct StoredMixedPage : PageStoreWorld {
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<SaveBlocks> saver;
  std::unique_ptr<BareConnection> bare;
  Page page;
  QString plain;

  // A fresh database in a temporary folder named after `name` with the page
  // `created` holding `blocks` mixed blocks.
  StoredMixedPage(const char* name, NewPage created, int blocks) : PageStoreWorld(name) {
    reader = std::make_unique<PageReader>(*db);
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
    page = finish(unitOfWork->runLabelled("pages", [this, &created](SqlSession& s) { return pages->create(s, created); }));
    std::vector<Block> content = mixedPage(blocks);
    for (auto& block : content) block.pageUid = page.uid;
    plain = plainTextOf(content);
    finish(saver->call(BlockChanges{page.uid, std::move(content), {}}));
    bare = std::make_unique<BareConnection>(databaseFile());
  }

  // Every column of the page's rows read on the plain connection.
  [[gnu::noinline]] std::size_t bareRead() const {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(bare->handle(), "SELECT * FROM blocks WHERE page_uid = ? ORDER BY sort_key, uid", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, page.uid.c_str(), -1, SQLITE_TRANSIENT);
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (sqlite3_column_text(st, c) != nullptr) bytes += std::size_t(sqlite3_column_bytes(st, c));
      }
    }
    sqlite3_finalize(st);
    return bytes;
  }
};

}  // namespace vellumo::bench
