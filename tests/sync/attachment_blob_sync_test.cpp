// Attachment files and blob storage over a real database file and the fake
// sync service: the upload of files whose rows have no blob id, and the
// file status of a shown attachment whose file is not here.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "account/account_api_client.h"
#include "attachments/attachment_availability.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_locations.h"
#include "log/app_folders.h"
#include "hex_sha.h"
#include "scripted_credentials.h"
#include "store/write_path_fixture.h"
#include "support/fake_sync_service.h"
#include "sync/blobs/attachment_blob_sync.h"
#include "sync/blobs/blob_download_step.h"
#include "sync/wire/blob_client.h"
#include "sync/wire/sync_api.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::hexSha;
using testing::FakeSyncService;
using Answer = FakeSyncService::Answer;
using Status = AttachmentFileStatus;

// Runs the blob sync against a real database and a fake service. A test puts rows and files in
// place with addRow, drives the sync, then reads back the requests the service got, the rows and
// the files on disk.
class AttachmentBlobSyncTest : public testing::WritePathTest {
 protected:
  // The base goes first because the objects below are built from its *db. The token has to be the
  // one the credentials hand out, and page-1 the page that addRow names in its rows.
  void SetUp() override {
    WritePathTest::SetUp();
    service.addToken("tok-1", "user-1", "device-a");
    insertPage("page-1", "Files");
    std::filesystem::create_directories(attachments());
    files = std::make_unique<AttachmentFiles>(*db, folders);
    downloads = std::make_unique<BlobDownloadStep>(*db, blobs, credentials);
    checks = std::make_unique<AttachmentAvailability>(*db, locations, *files, *downloads);
    blobSync = std::make_unique<AttachmentBlobSync>(
        AttachmentBlobSync::Parts{*db, locations, *checks, arrivals, blobs, credentials, sink});
  }
  // Takes the objects down in the reverse of the order SetUp built them, each before the ones it
  // was built from, and all of them before the base's own teardown.
  void TearDown() override {
    blobSync.reset();
    checks.reset();
    downloads.reset();
    files.reset();
    WritePathTest::TearDown();
  }
  AttachmentBlobSync& sync() { return *blobSync; }

  std::filesystem::path attachments() { return folders.subfolder(AttachmentFiles::kFolder); }

  // A row as sync or an import leaves it; with `onDisk` its file is here.
  std::string addRow(const std::string& uid, const QByteArray& content, const std::string& mime, bool onDisk,
                     std::optional<std::string> blobId = std::nullopt) {
    // The content's hash names the file, so two rows with the same bytes share one file on disk.
    // The stamp 'h-old' is a marker: a row that still carries it was not stamped again.
    const std::string sha = hexSha(content);
    run([=](SqlSession& s) {
      s.execute("INSERT INTO attachments (uid, page_uid, block_uid, sha256, ext, original_name, mime, size, "
                "created_at, hlc, blob_id) VALUES (?, 'page-1', NULL, ?, 'bin', 'x', ?, ?, 1, 'h-old', ?)",
                {uid, sha, mime, std::int64_t(content.size()), sqlValue(blobId)});
    });
    if (onDisk) std::ofstream(fileOf(sha), std::ios::binary).write(content.constData(), content.size());
    return sha;
  }
  std::filesystem::path fileOf(const std::string& sha) { return attachments() / (sha + ".bin"); }
  // (blob id or "-", hlc) of a row.
  std::pair<std::string, std::string> blobAndStamp(const std::string& uid) {
    return run([uid](SqlSession& s) {
      const SqlRow row = s.select("SELECT blob_id, hlc FROM attachments WHERE uid = ?", {uid}).at(0);
      return std::make_pair(row.optionalText("blob_id").value_or("-"), row.text("hlc"));
    });
  }

  // Members are built in the order they stand here, so each comes after those it needs: client
  // needs service and timers, api needs client, blobs needs api. clock, like db, temp and sink,
  // comes from the base.
  FakeSyncService service;
  testing::ManualTimerSource timers{clock};
  AccountApiClient client{service.baseUrl(), timers};
  testing::ScriptedCredentials credentials{"tok-1"};
  SyncApi api{client, credentials};
  BlobClient blobs{api, timers};
  AppFolders folders{temp / "support"};
  AttachmentLocations locations{folders};
  std::unique_ptr<AttachmentFiles> files;
  std::unique_ptr<BlobDownloadStep> downloads;
  std::unique_ptr<AttachmentAvailability> checks;
  AttachmentArrivals arrivals;
  std::unique_ptr<AttachmentBlobSync> blobSync;
};

TEST_F(AttachmentBlobSyncTest, EachFileGoesUpOnceAndItsRowsGetTheBlobIdWithAFreshStampAndAreQueued) {
  const QByteArray shared("a picture two blocks show");
  const QByteArray plain("a file without a type");
  // Two rows with the same bytes give one file: three rows are due, a-1 to a-3, but only two
  // uploads. a-4 has no file to send and a-5 already has a blob id.
  addRow("a-1", shared, "image/png", true);
  addRow("a-2", shared, "image/png", true);
  addRow("a-3", plain, "", true);
  addRow("a-4", "not on this computer", "text/plain", false);
  addRow("a-5", "uploaded long ago", "text/plain", true, "blob-old");

  // The answer counts rows given a blob id, not files sent.
  EXPECT_EQ(awaitTask(sync().uploadPending()), 3);
  const auto posts = service.requestsTo("POST", "/v1/blobs/vellumo");
  ASSERT_EQ(posts.size(), 2u) << "one upload per file";
  // The second upload is a-3's, whose row has an empty type, so the general type is sent in its
  // place.
  EXPECT_EQ(posts[1].header("content-type"), "application/octet-stream");

  const auto [blob1, stamp1] = blobAndStamp("a-1");
  const auto [blob2, stamp2] = blobAndStamp("a-2");
  const auto [blob3, stamp3] = blobAndStamp("a-3");
  EXPECT_EQ(blob1, blob2);
  EXPECT_NE(blob1, blob3);
  EXPECT_TRUE(service.blobs.at(blob1) == shared);
  EXPECT_TRUE(service.blobs.at(blob3) == plain);
  EXPECT_EQ((std::set<std::string>{stamp1, stamp2, stamp3}).size(), 3u) << "each row its own new stamp";
  EXPECT_NE(stamp1, "h-old");
  EXPECT_EQ(blobAndStamp("a-4"), std::make_pair(std::string("-"), std::string("h-old")));
  EXPECT_EQ(blobAndStamp("a-5"), std::make_pair(std::string("blob-old"), std::string("h-old")));
  using Report = testing::RecordingSyncSink::Report;
  // Rows that share a blob are still reported one by one, in the order they were inserted.
  EXPECT_EQ(sink.reports(), (std::vector<Report>{{"attachment", {"a-1"}}, {"attachment", {"a-2"}}, {"attachment", {"a-3"}}}));
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sync_outbox WHERE entity = 'attachment'"), 3);

  // Only the row whose file is missing is left, and it stays so.
  EXPECT_EQ(awaitTask(sync().uploadPending()), 0);
  EXPECT_EQ(service.requestsTo("POST", "/v1/blobs/vellumo").size(), 2u);
}

TEST_F(AttachmentBlobSyncTest, NoSessionSwitchedOffStorageOrARunUnderWayUploadNothing) {
  addRow("b-1", "first", "text/plain", true);
  addRow("b-2", "second", "text/plain", true);

  // The session is checked before any request goes out, so nothing at all reaches the service.
  credentials.signedIn = false;
  EXPECT_FALSE(sync().hasSession());
  EXPECT_EQ(awaitTask(sync().uploadPending()), 0);
  EXPECT_TRUE(service.requests.empty());

  credentials.signedIn = true;
  // The scripted answer serves one request: it refuses the first upload here, and the run further
  // down gets through. The refusal is not thrown to the caller; the run answers 0 and leaves both
  // rows due for the next cycle.
  service.script("POST", "/v1/blobs/vellumo", Answer::error(503, "unavailable", "blobs_unavailable"));
  EXPECT_EQ(awaitTask(sync().uploadPending()), 0);
  EXPECT_EQ(service.requestsTo("POST", "/v1/blobs/vellumo").size(), 1u) << "the run ends at the first refusal";
  EXPECT_EQ(blobAndStamp("b-1").first, "-");
  EXPECT_FALSE(sync().uploading());

  // A second run while one is under way does nothing; the next cycle sends both.
  auto running = sync().uploadPending();
  EXPECT_TRUE(sync().uploading());
  EXPECT_EQ(awaitTask(sync().uploadPending()), 0);
  EXPECT_EQ(awaitTask(std::move(running)), 2);
  EXPECT_NE(blobAndStamp("b-2").first, "-");
}

TEST_F(AttachmentBlobSyncTest, AFileThatIsNotHereIsFetchedAndItsStatusFollowsTheDownload) {
  const QByteArray content("the bytes another device uploaded");
  service.blobs["blob-here"] = content;
  service.blobs["blob-bad"] = "other bytes";
  struct Case {
    std::string name;
    std::optional<std::string> blobId;
    std::function<void()> arrange;
    Status status;
  };
  // The status tells apart why no file came. A blob that was never uploaded, is unknown to the
  // service or sits behind switched off storage is notArrived. Wrong bytes, a 304 without a body
  // and a 500 are failed. With nobody signed in the answer is missing.
  const std::vector<Case> cases = {
      {"downloaded", "blob-here", [] {}, Status::ready},
      {"never uploaded", std::nullopt, [] {}, Status::notArrived},
      {"not on the service", "blob-gone", [] {}, Status::notArrived},
      {"not the named content", "blob-bad", [] {}, Status::failed},
      {"storage switched off", "blob-here",
       [&] { service.script("GET", "/v1/blobs/vellumo/blob-here", Answer::error(503, "unavailable", "blobs_unavailable")); },
       Status::notArrived},
      {"nothing sent", "blob-here", [&] { service.script("GET", "/v1/blobs/vellumo/blob-here", Answer{304, {}, {}, {}}); },
       Status::failed},
      {"a service failure", "blob-here",
       [&] { service.script("GET", "/v1/blobs/vellumo/blob-here", Answer::error(500, "internal", "broken")); },
       Status::failed},
      {"nobody signed in", "blob-here", [&] { credentials.signedIn = false; }, Status::missing},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    credentials.signedIn = true;
    const std::string uid = "c-" + std::to_string(++n);
    // Each row its own file name, so an earlier case's file is not this one's.
    const QByteArray bytes = c.blobId == "blob-here" ? content : content + QByteArray::number(n);
    // A row on blob-here needs the real content, since a download is kept only when its hash
    // matches the row's. The other rows get the case number on the end: the fourth case expects
    // the content plus "4" and is served "other bytes", so the hash differs.
    const std::string sha = addRow(uid, bytes, "text/plain", false, c.blobId);
    // Rows on blob-here share one file name, so the file the first case downloaded is removed;
    // otherwise it would already be here and nothing would need fetching.
    if (c.blobId == "blob-here") std::filesystem::remove(fileOf(sha));
    c.arrange();
    EXPECT_EQ(textOf(awaitTask(sync().fileStatus(uid))), textOf(c.status));
    EXPECT_EQ(std::filesystem::exists(fileOf(sha)), c.status == Status::ready);
    EXPECT_FALSE(std::filesystem::exists(fileOf(sha).string() + ".part"));
  }
}

TEST_F(AttachmentBlobSyncTest, CallersAskingDuringOneDownloadShareItAndASignOutMakesItNotArrived) {
  const QByteArray content(1024 * 1024, 'z');
  service.blobs["blob-big"] = content;
  const std::string sha = addRow("d-1", content, "application/pdf", false, "blob-big");
  // Holding the body back keeps the download under way while both callers ask and the user signs
  // out.
  service.blobServing = FakeSyncService::BlobServing::held;
  std::optional<Status> first;
  std::optional<Status> second;
  // A coroutine lambda reads its captures from the lambda object, not from its own frame, so ask
  // has to live until both tasks have ended.
  auto ask = [&](std::optional<Status>& into) -> QCoro::Task<void> { into = co_await sync().fileStatus("d-1"); };
  auto asking = ask(first);
  auto askingToo = ask(second);
  QElapsedTimer waited;
  waited.start();
  // The download has to be under way before the sign-out; with nobody signed in from the start the
  // status would be missing, as in the test above.
  while (service.heldDownloads() == 0) {
    ASSERT_LT(waited.elapsed(), 30000);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  credentials.signedIn = false;
  service.releaseHeldDownloads();
  while ((!first || !second) && waited.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  ASSERT_TRUE(first && second);
  EXPECT_EQ(textOf(*first), textOf(Status::notArrived));
  EXPECT_EQ(textOf(*second), textOf(Status::notArrived));
  EXPECT_EQ(service.requestsTo("GET", "/v1/blobs/vellumo/blob-big").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(fileOf(sha)));
  EXPECT_FALSE(std::filesystem::exists(fileOf(sha).string() + ".part"));
}

TEST_F(AttachmentBlobSyncTest, TheRevisionGoesUpByOneAndAnswersTheValueBefore) {
  int heard = 0;
  auto listening = arrivals.subscribe([&](const ArrivalsState& state) { heard = state.count; });
  // Each call answers the count before its own step: 0, then 1, which leaves 2. The subscriber
  // hears the new count, so a bump reaches those who listen to arrivals.
  EXPECT_EQ(sync().bumpRevision(), 0);
  EXPECT_EQ(sync().bumpRevision(), 1);
  EXPECT_EQ(sync().revision(), 2);
  EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace vellumo
