/*
 * Drives the blob client against a fake service and checks what it leaves behind: files in a
 * folder, requests on the wire and types of failure. A download is written to a part file beside
 * its target and gets the name of its hash only once the bytes match; an upload goes out whole or
 * in parts, depending on its size. Time limits run on a clock that the tests move by hand. Several
 * tests wait until a transfer is under way before they let it stall, cut it off or change the
 * user, since the failure has to hit it in the middle.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QNetworkAccessManager>

#include <filesystem>
#include <fstream>
#include <functional>

#include "account/account_api_client.h"
#include "account/account_errors.h"
#include "hex_sha.h"
#include "scripted_credentials.h"
#include "support/await_task.h"
#include "support/fake_sync_service.h"
#include "support/manual_time.h"
#include "support/pending_task.h"
#include "support/settle_events.h"
#include "support/spin_until.h"
#include "support/temp_folder.h"
#include "sync/wire/blob_client.h"
#include "sync/wire/blob_errors.h"
#include "sync/wire/sync_api.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::FakeSyncService;
using testing::awaitTask;
using testing::hexSha;
using Serving = FakeSyncService::BlobServing;

// Every file below `folder`, as paths relative to it.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  // A folder that does not exist counts as empty. Part files are listed too, so an empty result
  // shows that nothing unfinished stayed behind.
  std::vector<std::string> out;
  if (!std::filesystem::exists(folder)) return out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) out.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  return out;
}

class BlobClientTest : public ::testing::Test {
 protected:
  BlobClientTest() {
    service.addToken("tok-1", "user-1", "device-a");
    std::filesystem::create_directories(attachments);
  }

  // A sparse file of `size` zero bytes: large sizes cost no memory or disk.
  std::filesystem::path sparseFile(std::int64_t size) {
    const auto path = temp / "upload.bin";
    // Emptied first, so the resize fills it with zeros from the start. The path is the same each
    // time: a later call replaces the earlier file.
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
    return path;
  }

  bool download(const std::string& id, const std::string& sha, const std::string& ext = "png") {
    // A failure inside the task comes out of here as an exception; false is the answer when the
    // service sends a 304.
    return awaitTask(blobs.downloadTo(id, sha, ext, attachments));
  }

  testing::TempFolder temp;
  std::filesystem::path attachments = temp / "attachments";
  FakeSyncService service;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  AccountApiClient client{service.baseUrl(), timers};
  testing::ScriptedCredentials credentials{"tok-1"};
  SyncApi api{client, credentials};
  BlobClient blobs{api, timers};
};

TEST_F(BlobClientTest, ADownloadLandsUnderItsHashOnlyWhenTheHashMatches) {
  const QByteArray content("a picture's bytes");
  const std::string sha = hexSha(content);
  service.blobs["blob-9"] = content;
  EXPECT_TRUE(download("blob-9", sha));
  EXPECT_EQ(filesIn(attachments), std::vector<std::string>{sha + ".png"});
  const auto sent = service.requestsTo("GET", "/v1/blobs/vellumo/blob-9");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(timers.pendingCount(), 0u) << "no time limit outlives its transfer";

  // Removed so that an empty folder can only mean that the corrupted bytes were not kept.
  std::filesystem::remove(attachments / (sha + ".png"));
  service.blobServing = Serving::corrupted;
  EXPECT_THROW(download("blob-9", sha), BlobHashMismatchException);
  EXPECT_TRUE(filesIn(attachments).empty());
}

TEST_F(BlobClientTest, ADroppedOrRefusedDownloadLeavesNoFile) {
  const QByteArray content(4096, 'x');
  service.blobs["blob-1"] = content;
  service.blobServing = Serving::dropped;
  try {
    download("blob-1", hexSha(content));
    ADD_FAILURE() << "no failure";
  } catch (const SyncNetworkException&) {
  }
  EXPECT_TRUE(filesIn(attachments).empty());

  // A refusal by the service keeps its HTTP status, but a 503 with blobs_unavailable gets a
  // failure type of its own, and a 304 is no failure at all: the call answers false.
  service.blobServing = Serving::whole;
  try {
    download("missing", hexSha(content));
    ADD_FAILURE() << "no failure";
  } catch (const SyncApiException& error) {
    EXPECT_EQ(error.status(), 404);
  }
  service.script("GET", "/v1/blobs/vellumo/blob-1", FakeSyncService::Answer::error(503, "unavailable", "blobs_unavailable"));
  EXPECT_THROW(download("blob-1", hexSha(content)), BlobsUnavailableException);
  service.script("GET", "/v1/blobs/vellumo/blob-1", FakeSyncService::Answer{304, {}, {}, {}});
  EXPECT_FALSE(download("blob-1", hexSha(content)));
  EXPECT_TRUE(filesIn(attachments).empty());
}

TEST_F(BlobClientTest, AStalledBodyTimesOutAndLeavesNoFile) {
  const QByteArray content(8192, 'y');
  service.blobs["blob-2"] = content;
  service.blobServing = Serving::stalled;
  auto downloading = blobs.downloadTo("blob-2", hexSha(content), "bin", attachments);
  testing::PendingTask<SyncNetworkException> download(std::move(downloading));
  QElapsedTimer waited;
  waited.start();
  // Waits until half of the 8192 bytes are on disk. The checks stand in this order because element
  // 0 of the list may be read only once there is a file.
  while (!std::filesystem::exists(attachments) || filesIn(attachments).empty() ||
         std::filesystem::file_size(attachments / filesIn(attachments)[0]) < 4096) {
    ASSERT_LT(waited.elapsed(), 30000);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  // One millisecond short of the limit the download must still run; the event round gives a limit
  // that fired too early the chance to show.
  timers.advance(BlobClient::kReadTimeout - 1ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(download.done);
  timers.advance(1ms);
  while (!download.done && waited.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  ASSERT_TRUE(download.done);
  ASSERT_TRUE(download.failure);
  EXPECT_EQ(download.failure->kind(), "timeout");
  EXPECT_TRUE(filesIn(attachments).empty());
}

TEST_F(BlobClientTest, ADownloadWhoseNetworkManagerGoesEndsCutOffAndLeavesNoFile) {
  // The reply goes with its network manager in the middle of the body: the
  // download ends as a failure instead of waiting for ever.
  const QByteArray content(8192, 'z');
  service.blobs["blob-3"] = content;
  service.blobServing = Serving::stalled;
  // A manager of its own, passed in as the third argument, can be destroyed while the client lives
  // on. Qt deletes a manager's replies with it.
  auto http = std::make_unique<QNetworkAccessManager>();
  BlobClient going{api, timers, http.get()};
  auto downloading = going.downloadTo("blob-3", hexSha(content), "bin", attachments);
  testing::PendingTask<SyncNetworkException> download(std::move(downloading));
  // The request has to have reached the service first; otherwise there is no reply to lose.
  ASSERT_TRUE(testing::spinUntil([&] { return !service.requestsTo("GET", "/v1/blobs/vellumo/blob-3").empty(); }));
  EXPECT_FALSE(download.done);
  http.reset();
  ASSERT_TRUE(testing::spinUntil([&] { return download.done; }));
  ASSERT_TRUE(download.failure);
  EXPECT_EQ(download.failure->kind(), "socket");
  EXPECT_TRUE(filesIn(attachments).empty());
  // Its read limit finds nothing left to stop.
  timers.advance(BlobClient::kReadTimeout);
  // Gives whatever the limit set off a chance to run while the client still exists.
  testing::settleEvents();
}

TEST_F(BlobClientTest, HostileReferencesAreRefusedBeforeAnythingIsSentOrWritten) {
  const std::string sha = hexSha("content");
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string id, sha, ext;
  };
  // Ids fail for a dot path, an encoded one, a slash, a query or no text at all. Hashes fail for
  // 63 characters, for capitals, and for "../" plus 61 characters, which has the right length of
  // 64 but not the right characters. Extensions fail for a slash.
  const std::vector<Case> cases = {
      {"../x", sha, "png"},          {"%2e%2e", sha, "png"},       {"..", sha, "png"},
      {"a/b", sha, "png"},           {"a?b=c", sha, "png"},        {"", sha, "png"},
      {"blob-1", sha.substr(1), "png"}, {"blob-1", upper, "png"},  {"blob-1", "../" + sha.substr(3), "png"},
      {"blob-1", sha, "../png"},     {"blob-1", sha, "p/ng"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(download(c.id, c.sha, c.ext), UnreadableBlobReference) << c.id << " " << c.sha << " " << c.ext;
  }
  EXPECT_TRUE(service.requests.empty());
  // Looks through the whole temporary folder, not just attachments, since a "../" that got through
  // would write outside it.
  EXPECT_TRUE(filesIn(temp.path()).empty());
}

TEST_F(BlobClientTest, UpToOneHundredMebibytesGoInOneRequestAndOneByteMoreInElevenParts) {
  const auto single = sparseFile(BlobClient::kSingleUploadLimit);
  const std::string id = awaitTask(blobs.uploadFile(single, "image/png"));
  const auto posts = service.requestsTo("POST", "/v1/blobs/vellumo");
  ASSERT_EQ(posts.size(), 1u);
  // The limit is 100 * 1024 * 1024 = 104857600 bytes, and a file of exactly that size still goes
  // in one request.
  EXPECT_EQ(posts[0].header("x-body-size"), "104857600");
  EXPECT_EQ(posts[0].header("content-type"), "image/png");
  EXPECT_EQ(posts[0].header("x-blob-sha256").toStdString(), BlobClient::sha256OfFile(single));
  EXPECT_EQ(service.blobs.at(id).size(), BlobClient::kSingleUploadLimit);
  service.blobs.clear();

  const auto multi = sparseFile(BlobClient::kSingleUploadLimit + 1);
  const std::string multiId = awaitTask(blobs.uploadFile(multi, ""));
  ASSERT_EQ(service.uploads.size(), 1u);
  const auto& upload = service.uploads.begin()->second;
  EXPECT_EQ(upload.blobId, multiId);
  EXPECT_FALSE(upload.aborted);
  // 104857601 bytes make ten full parts of 10 MiB, 10 * 10485760 = 104857600, and a last part of 1
  // byte.
  std::vector<std::int64_t> expected(10, BlobClient::kDefaultPartSize);
  expected.push_back(1);
  EXPECT_EQ(upload.partSizes, expected);
  const auto starts = service.requestsTo("POST", "/v1/blobs/vellumo/multipart");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].header("content-type"), "application/octet-stream");
  EXPECT_EQ(starts[0].header("accept"), "application/json");
}

TEST_F(BlobClientTest, APartSizeOfZeroTakesTheDefaultAndAFailedPartAbortsTheUpload) {
  // Taken as it stands, a part size of 0 would never get through the file, so the client falls
  // back to its own: ten full parts and one of 5 bytes make the 11 below.
  service.partSize = 0;
  const auto file = sparseFile(BlobClient::kSingleUploadLimit + 5);
  awaitTask(blobs.uploadFile(file, "application/pdf"));
  EXPECT_EQ(service.uploads.begin()->second.partSizes.size(), 11u);
  service.uploads.clear();

  service.partSize = std::nullopt;
  // The id the service will give the next upload: "up/<n> x" with n its count of blobs.
  const std::string blobId = "blob-2";
  // The upload id is a single path segment, so its slash and space go out encoded as %2F and %20.
  // The last segment is the part number: parts 1 and 2 get through and the third is refused.
  const QString partPath = "/v1/blobs/vellumo/multipart/" + QString::fromStdString(blobId) + "/up%2F2%20x/3";
  service.script("PUT", partPath, FakeSyncService::Answer::error(500, "internal", "disk_full"));
  try {
    awaitTask(blobs.uploadFile(file, "application/pdf"));
    ADD_FAILURE() << "no failure";
  } catch (const SyncApiException& error) {
    EXPECT_EQ(error.message(), "disk_full");
  }
  ASSERT_EQ(service.uploads.size(), 1u);
  EXPECT_EQ(service.uploads.begin()->second.partSizes.size(), 2u);
  EXPECT_TRUE(service.uploads.begin()->second.aborted);
}

TEST_F(BlobClientTest, AnUploadSendsTheRowsTypeOnlyWhenItIsPlainHeaderText) {
  const auto file = temp / "typed.bin";
  std::ofstream(file, std::ios::binary) << "typed bytes";
  struct Case {
    std::string mime, sent;
  };
  // The type goes into a header, so a line break in it could add a header of its own. A type with
  // a line break, without a slash or 305 characters long is replaced by the general one; a
  // parameter such as charset stays.
  const std::vector<Case> cases = {
      {"image/png", "image/png"},
      {"text/plain; charset=utf-8", "text/plain; charset=utf-8"},
      {"", "application/octet-stream"},
      {"text/plain\r\nX-Injected: 1", "application/octet-stream"},
      {"plain", "application/octet-stream"},
      {"text/" + std::string(300, 'x'), "application/octet-stream"},
  };
  for (const Case& c : cases) {
    service.requests.clear();
    awaitTask(blobs.uploadFile(file, c.mime));
    const auto posts = service.requestsTo("POST", "/v1/blobs/vellumo");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header("content-type").toStdString(), c.sent);
    EXPECT_FALSE(posts[0].headers.contains("x-injected"));
  }
}

// Signed out, or another user signed in, at some point of a transfer.
void leave(testing::ScriptedCredentials& credentials, bool forAnotherUser) {
  // Another user leaves signedIn true, so asking only whether there is a session would miss this
  // case; the client has to notice that the user is a different one.
  if (forAnotherUser) {
    credentials.userId = "user-2";
  } else {
    credentials.signedIn = false;
  }
}

TEST_F(BlobClientTest, AUserChangeDuringADownloadEndsItAndRemovesWhatItWrote) {
  const QByteArray content(2 * 1024 * 1024, 'd');
  const std::string sha = hexSha(content);
  service.blobs["blob-5"] = content;
  for (const bool forAnotherUser : {false, true}) {
    SCOPED_TRACE(forAnotherUser ? "another user" : "signed out");
    credentials.signedIn = true;
    credentials.userId = "user-1";
    service.blobServing = Serving::held;
    auto downloading = blobs.downloadTo("blob-5", sha, "bin", attachments);
    testing::PendingTask<SyncSignedOutException> download(std::move(downloading));
    // Half of the body is in the part file when the user leaves.
    const auto part = attachments / (sha + ".bin.part");
    QElapsedTimer waited;
    waited.start();
    // Waits for 1 MiB of the 2 MiB; the fake holds back the rest until it is released. The exists
    // check comes first because file_size throws for a missing file.
    while (!std::filesystem::exists(part) || std::filesystem::file_size(part) < std::uintmax_t(content.size() / 2)) {
      ASSERT_LT(waited.elapsed(), 30000);
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    leave(credentials, forAnotherUser);
    service.releaseHeldDownloads();
    while (!download.done && waited.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    ASSERT_TRUE(download.done);
    EXPECT_TRUE(download.failure);
    EXPECT_TRUE(filesIn(attachments).empty());
  }

  // The user leaves while the request is on its way: not one byte is kept.
  credentials.signedIn = true;
  credentials.userId = "user-1";
  service.blobServing = Serving::whole;
  // The hook runs as the request reaches the service, so the client has sent it for user-1 and
  // gets the answer when user-2 is signed in.
  service.onRequest = [this](const FakeSyncService::Request&) { leave(credentials, true); };
  EXPECT_THROW(download("blob-5", sha), SyncSignedOutException);
  EXPECT_TRUE(filesIn(attachments).empty());
}

TEST_F(BlobClientTest, AUserChangeDuringAnUploadEndsItAndAbortsAMultipartUpload) {
  // In one request: the user leaves while it is answered.
  const auto small = temp / "small.bin";
  std::ofstream(small, std::ios::binary) << "some bytes";
  service.onRequest = [this](const FakeSyncService::Request& request) {
    if (request.method == "POST") leave(credentials, false);
  };
  EXPECT_THROW(awaitTask(blobs.uploadFile(small, "text/plain")), SyncSignedOutException);

  // In parts: another user signs in while the second part is sent.
  credentials.signedIn = true;
  // Parts of 1 MiB make 101 of them, so the change at the second comes with most of the file still
  // to send.
  service.partSize = 1024 * 1024;
  service.onRequest = [this](const FakeSyncService::Request& request) {
    if (request.method == "PUT" && request.path.endsWith("/2")) leave(credentials, true);
  };
  const auto large = sparseFile(BlobClient::kSingleUploadLimit + 1);
  EXPECT_THROW(awaitTask(blobs.uploadFile(large, "")), SyncSignedOutException);
  ASSERT_EQ(service.uploads.size(), 1u);
  // The second part was received but no third follows, and the abort still reaches the service
  // although the user has changed.
  EXPECT_EQ(service.uploads.begin()->second.partSizes.size(), 2u);
  EXPECT_TRUE(service.uploads.begin()->second.aborted);
  // The path has to match the ids the fake gives, as one that no request uses would come back
  // empty as well.
  EXPECT_TRUE(service.requestsTo("POST", "/v1/blobs/vellumo/multipart/blob-2/up%2F2%20x/complete").empty());
}

}  // namespace
}  // namespace vellumo
