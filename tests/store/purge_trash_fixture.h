// Shared parts of the trash purge tests: the real attachment sweep that
// reports when it has finished, and a fixture holding the page trash and the
// purge over a real database and attachments folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "attachments/attachment_files.h"
#include "log/app_folders.h"
#include "model/blocks/inline_content.h"
#include "store/write/attachment_store.h"
#include "store/engine/new_id.h"
#include "store/page_fakes.h"
#include "store/pages_fixture.h"
#include "store/pages/purge_trash.h"
#include "store/write/save_blocks.h"

namespace vellumo::testing {

// The real sweep, reporting when it has finished.
class NotifyingSweep final : public AttachmentSweep {
 public:
  explicit NotifyingSweep(AttachmentFiles& files) : files_(files) {}
  QCoro::Task<int> sweep() override {
    auto task = files_.sweep();
    const int deleted = co_await std::move(task);
    // Recorded only after the real sweep has ended, so the size of `results` counts finished
    // sweeps; one that throws adds nothing.
    results.push_back(deleted);
    co_return deleted;
  }
  QCoro::Task<int> sweepNames(std::set<std::string> names) override {
    auto task = files_.sweepNames(std::move(names));
    const int deleted = co_await std::move(task);
    results.push_back(deleted);
    co_return deleted;
  }
  std::vector<int> results;

 private:
  // Not owned: the files object must outlive every sweep still running on it.
  AttachmentFiles& files_;
};

class PurgeTrashTest : public PagesTest {
 protected:
  void SetUp() override {
    // The base comes first, since the objects below are built on its database, context, clock and
    // page repository.
    PagesTest::SetUp();
    folders = std::make_unique<AppFolders>(temp / "support");
    files = std::make_unique<AttachmentFiles>(*db, *folders);
    sweep = std::make_shared<NotifyingSweep>(*files);
    attachments = std::make_unique<AttachmentStore>(*context);
    purge = makePurge(schemas);
    trash = std::make_unique<PageTrash>(*pages, *unitOfWork);
  }
  // Lets a test swap in another schema purge, such as one that throws, while the sweep stays the
  // fixture's and its results remain visible.
  std::unique_ptr<PurgeTrash> makePurge(const CollectionSchemaPurge& schemaPurge) {
    return std::make_unique<PurgeTrash>(*pages, *context, *attachments, *unitOfWork, clock, schemaPurge, sweep);
  }

  void waitForSweeps(std::size_t count) {
    // Waits for at least `count`, then checks for exactly that many, so a surplus sweep that has
    // already finished fails the test too.
    waitUntil([&] { return sweep->results.size() >= count; });
    EXPECT_EQ(sweep->results.size(), count);
  }
  std::filesystem::path storedFile(const std::string& name) { return folders->subfolder(AttachmentFiles::kFolder) / name; }
  // The temporary stream closes at the end of the statement, so the five bytes are on disk when
  // this returns.
  void writeFile(const std::filesystem::path& path) { std::ofstream(path) << "bytes"; }

  void saveBlock(const std::string& pageUid, const std::string& type, const std::string& text,
                 std::optional<std::string> linkTo = std::nullopt) {
    SaveBlocks save(*context, *unitOfWork, *stamps);
    // Each call makes a new block, as the uid is fresh.
    Block block{.uid = newId(), .pageUid = pageUid, .sortKey = "a0", .type = type,
                .text = InlineContent::fromText(text)};
    if (linkTo) block.props["page"] = *linkTo;
    awaitTask(save.call({.pageUid = pageUid, .upserted = {block}}));
  }
  // Adds the row only; a test that needs the file writes it itself as "<sha>.png".
  void addAttachment(const std::string& uid, const std::string& pageUid, const std::string& sha) {
    awaitTask(unitOfWork->runLabelled("attachments", [&](SqlSession& s) {
      attachments->insert(s, {uid, pageUid, std::nullopt, sha, "png", "c.png", "image/png", 5, std::nullopt,
                              std::nullopt, Attachment::Time{}, "h"});
      // The cover names the attachment, so it counts as used. A second attachment on the same page
      // takes the cover over and leaves the first unnamed.
      s.execute("UPDATE pages SET cover = ? WHERE uid = ?", {"att:" + uid, pageUid});
    }));
  }
  std::int64_t tombstones(const std::string& entity) {
    return count("SELECT count(*) AS n FROM sync_tombstones WHERE entity = '" + entity + "'");
  }

  RecordingSchemaPurge schemas;
  // Members are destroyed in reverse order, so the purge and the sweep go before the files and
  // folders they work on.
  std::unique_ptr<AppFolders> folders;
  std::unique_ptr<AttachmentFiles> files;
  std::shared_ptr<NotifyingSweep> sweep;
  std::unique_ptr<AttachmentStore> attachments;
  std::unique_ptr<PurgeTrash> purge;
  std::unique_ptr<PageTrash> trash;
};

}  // namespace vellumo::testing
