// The inspector's fixture: a real database with pages, blocks that mention
// one another, attachment rows, the cache of open editors over the same
// database, and the inspector's sources over all of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/blocks/block_text.h"
#include "editor/engine/open_editor_cache.h"
#include "shell/inspector/inspector_controller.h"
#include "shell/inspector/inspector_sources.h"
#include "store/engine/new_id.h"
#include "store/pages/compute_page_stats.h"
#include "store/pages/load_backlinks.h"
#include "store/pages/page_details_reader.h"
#include "store/pages_fixture.h"
#include "store/sort_key/sort_key.h"
#include "store/write/save_blocks.h"
#include "support/manual_time.h"

namespace vellumo::testing {

class InspectorTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    save = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
    details = std::make_unique<PageDetailsReader>(*db);
    editors = std::make_shared<OpenEditorCache>(
        OpenEditorCache::Services{.blocksOf = [this](std::string uid) { return details->blocksOf(std::move(uid)); },
                                  .save = [this](BlockChanges changes) -> QCoro::Task<void> {
                                    auto saving = save->call(std::move(changes));
                                    co_await std::move(saving);
                                  }},
        clock, timers);
  }
  void TearDown() override {
    awaitTask(editors->closeAll());
    PagesTest::TearDown();
  }

  // The database as a shared handle the sources can hold (the fixture owns it).
  std::shared_ptr<AppDatabase> sharedDatabase() { return std::shared_ptr<AppDatabase>(std::shared_ptr<void>(), db.get()); }
  InspectorSources sources() {
    return InspectorSources::over(sharedDatabase(), std::make_shared<ComputePageStats>(*db),
                                  std::make_shared<LoadBacklinks>(*db));
  }
  std::shared_ptr<InspectorController> controllerFor(const std::string& uid) {
    return std::make_shared<InspectorController>(uid, sources(), editors);
  }

  // Replaces nothing: adds one block per text to the page, in order.
  std::vector<Block> addBlocks(const std::string& pageUid, const std::vector<BlockText>& texts) {
    BlockChanges changes{.pageUid = pageUid};
    const std::vector<std::string> keys = SortKey::spread(int(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      changes.upserted.push_back(
          Block{.uid = newId(), .pageUid = pageUid, .sortKey = keys[i], .type = "paragraph", .text = texts[i]});
    }
    awaitTask(save->call(changes));
    return changes.upserted;
  }
  // A block of `source` reading `before`, a mention of `target`, `after`.
  Block addMention(const std::string& source, const std::string& target, const std::string& before = "see ",
                   const std::string& after = "") {
    return addBlocks(source, {BlockText({TextRun(before), MentionRun{target}, TextRun(after)})}).front();
  }
  void addAttachment(const std::string& pageUid, std::int64_t size) {
    sql("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
        "VALUES (?, ?, ?, 'png', 'a.png', 'image/png', ?, 0, 'h')",
        {newId(), pageUid, std::string(64, 'a'), size});
  }
  // Runs the event loop until the controller shows `status`.
  void waitForStatus(const InspectorController& controller, InspectorStatus status) {
    waitUntil([&] { return controller.state().status == status; });
  }

  ManualTimerSource timers{clock};
  std::unique_ptr<SaveBlocks> save;
  std::unique_ptr<PageDetailsReader> details;
  std::shared_ptr<OpenEditorCache> editors;
};

}  // namespace vellumo::testing
