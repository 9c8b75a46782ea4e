// A page database with an open-editor cache over it: blocks are read from
// and saved to the real file; reads can be made to fail a number of times,
// and "frames" are run by the test.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "editor/engine/open_editor_cache.h"
#include "editor/engine/reading_positions.h"
#include "store/engine/meta_store.h"
#include "store/pages/page_store.h"
#include "store/pages_fixture.h"
#include "store/write/block_store.h"
#include "store/write/save_blocks.h"
#include "support/manual_time.h"

namespace vellumo::testing {

class PageEditorTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
    OpenEditorCache::Services services;
    services.blocksOf = [this](std::string pageUid) -> QCoro::Task<std::vector<Block>> {
      if (failingReads > 0) {
        --failingReads;
        throw std::runtime_error("disk I/O error");
      }
      auto read = db->run([pageUid](SqlSession& s) { return BlockStore::blocksOfPage(s, pageUid); });
      std::vector<Block> blocks = co_await read;
      co_return blocks;
    };
    services.pagesByUids = [this](std::vector<std::string> uids) -> QCoro::Task<std::vector<LinkedPageTitle>> {
      auto read = db->run([uids](SqlSession& s) { return PageStore::pagesByUids(s, uids); });
      const std::vector<Page> found = co_await read;
      std::vector<LinkedPageTitle> titles;
      for (const Page& page : found) titles.push_back({page.uid, page.title, page.trashedAt.has_value(), page.icon});
      co_return titles;
    };
    services.save = [this](BlockChanges changes) -> QCoro::Task<void> { co_await saver->call(std::move(changes)); };
    services.editorSettings = [this] { return editorSettings; };
    if (keepReadingPositions) {
      meta = std::make_unique<MetaStore>(*db);
      services.readingPositions = [this] { return std::make_shared<ReadingPositions>(*meta, clock); };
    }
    cache = std::make_unique<OpenEditorCache>(std::move(services), clock, timers);
  }
  void TearDown() override {
    awaitTask(cache->closeAll());
    cache.reset();
    PagesTest::TearDown();
  }

  // Paragraphs with the given texts, in order.
  void body(const Page& page, const std::vector<std::string>& texts) {
    BlockChanges changes{page.uid, {}, {}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Block block;
      block.uid = numbered(("blk" + page.uid.substr(0, 6) + "_").c_str(), long(i));
      block.pageUid = page.uid;
      block.sortKey = numbered("a", 10 + long(i));
      block.type = "paragraph";
      block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", texts[i]}}}));
      changes.upserted.push_back(std::move(block));
    }
    awaitTask(saver->call(std::move(changes)));
  }
  std::vector<Block> storedBlocks(const std::string& pageUid) {
    return run([pageUid](SqlSession& s) { return BlockStore::blocksOfPage(s, pageUid); });
  }

  // The screen's frame callback: queued until the test draws a frame.
  std::function<void(std::function<void()>)> frames() {
    return [this](std::function<void()> done) { pendingFrames.push_back(std::move(done)); };
  }
  void drawFrame() {
    std::deque<std::function<void()>> now;
    now.swap(pendingFrames);
    for (auto& done : now) done();
  }

  ManualTimerSource timers{clock};
  EditorSettings editorSettings;
  // Set before SetUp: the cache reads and keeps the pages' reading
  // positions in the database's meta table.
  bool keepReadingPositions = false;
  std::unique_ptr<MetaStore> meta;
  std::unique_ptr<SaveBlocks> saver;
  std::unique_ptr<OpenEditorCache> cache;
  std::deque<std::function<void()>> pendingFrames;
  int failingReads = 0;
};

}  // namespace vellumo::testing
