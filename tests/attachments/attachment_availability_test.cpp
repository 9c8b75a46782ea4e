/*
 * Checks that an attachment's status, file view and thumbnail follow from its database row and
 * from the file stored under its content hash. Rows come from a real import, which stores the file
 * as well, or from raw SQL, which leaves the file absent or puts a path into the hash or
 * extension. The download step handed to useDownloads then decides whether an absent file is
 * missing, not yet arrived or being fetched. A gated step holds a fetch open, so a test can look
 * at the checks in flight or run the sweep before it lets the fetch end.
 */
#include <gtest/gtest.h>

#include <map>

#include "attachments_fixture.h"
#include "support/manual_gate.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;

// A download step the test answers by hand, counting its calls.
class GatedDownloads final : public AttachmentDownloadStep {
 public:
  // Being signed in makes an absent file worth fetching, so a call count of zero shows that the
  // row itself was refused.
  bool signedIn() const override { return true; }
  QCoro::Task<AttachmentFileStatus> fetch(Attachment, fs::path target) override {
    // Counted and recorded before the coroutine suspends, so a test can wait for calls == 1 and
    // know that the fetch is now held at the gate.
    ++calls;
    targets.push_back(target);
    auto waiting = gate.wait();
    const AttachmentFileStatus status = co_await std::move(waiting);
    co_return status;
  }
  ManualGate<AttachmentFileStatus> gate;
  int calls = 0;
  std::vector<fs::path> targets;
};

// Every file under the test's folder with its size and time, except in
// the given folders: equal snapshots mean nothing there was touched.
std::map<std::string, std::string> filesOutside(const fs::path& root, const std::vector<fs::path>& except) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    bool skipped = false;
    // Compared as whole paths, so a folder in the list must be spelled the way the iterator builds
    // it, starting from the same root.
    for (const auto& folder : except) skipped = skipped || it->path() == folder;
    if (skipped) {
      // Without this the iterator would still descend into the skipped folder on its next step,
      // and the files inside would be listed.
      it.disable_recursion_pending();
      continue;
    }
    // SQLite may change its own files on ordinary reads and writes, which would make two snapshots
    // differ although no attachment code touched anything.
    if (!it->is_regular_file() || it->path().filename() == "db.sqlite-wal" || it->path().filename() == "db.sqlite-shm" ||
        it->path().filename() == "db.sqlite")
      continue;
    // The time catches a file that was rewritten with the same number of bytes; a removed or added
    // file shows as a missing or extra key.
    files[it->path().string()] = std::to_string(it->file_size()) + "@" +
                                 std::to_string(it->last_write_time().time_since_epoch().count());
  }
  return files;
}

class AttachmentAvailabilityTest : public AttachmentsTest {
 protected:
  // A row written straight into the table, as sync or a restored backup
  // could deliver it.
  std::string insertRow(const std::string& sha, const std::string& ext, const std::string& mime = "image/png") {
    // No file is written and nothing checks sha or ext on the way in, so the row can claim content
    // that is not there or carry a path in either column. The size of 5 is likewise just a claim.
    const std::string uid = newId();
    sql("INSERT INTO attachments (uid, page_uid, block_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
        "VALUES (?, ?, NULL, ?, ?, 'x', ?, 5, 1, 'h')",
        {uid, page, sha, ext, mime});
    return uid;
  }
  std::optional<AttachmentFileView> view(const std::string& uid) { return awaitTask(download->call(uid)); }
  std::pair<int, int> sizeByIdentify(const fs::path& png) {
    // Measures with ImageMagick instead of Qt, so the thumbnail is judged by a second decoder.
    // Output that does not parse leaves 0 by 0, which fails the comparison in the caller.
    const std::string out = shell("identify -format '%w %h' " + quoted(png));
    int w = 0, h = 0;
    std::sscanf(out.c_str(), "%d %d", &w, &h);
    return {w, h};
  }
};

TEST_F(AttachmentAvailabilityTest, StatusFollowsTheRowAndTheStoredFile) {
  // Three kinds of row: one with its file stored, one with a well-formed hash but no file, and one
  // whose hash column holds a path. The last uid in the table below has no row at all.
  const ImportedAttachment here = import(source("here.txt", "present"));
  const std::string absent = insertRow(std::string(64, 'b'), "txt", "text/plain");
  const std::string bad = insertRow("../../etc/passwd", "");
  struct Case {
    std::string uid;
    bool signedIn;
    AttachmentFileStatus status;
  };
  // An absent file may still come only when an account could fetch it.
  const Case cases[] = {{here.attachment.uid, false, AttachmentFileStatus::ready},
                        {here.attachment.uid, true, AttachmentFileStatus::ready},
                        {absent, false, AttachmentFileStatus::missing},
                        {absent, true, AttachmentFileStatus::notArrived},
                        {bad, true, AttachmentFileStatus::missing},
                        {"00000000000000000000000000000000", true, AttachmentFileStatus::missing}};
  for (const Case& c : cases) {
    if (c.signedIn) {
      useDownloads(nothingUploadedYet);
    } else {
      useDownloads(noDownloads);
    }
    EXPECT_EQ(textOf(awaitTask(availability->ensureLocal(c.uid))), textOf(c.status)) << c.uid << " " << c.signedIn;
    // The view and the status have to agree: notArrived is set exactly when the status says so. An
    // unknown uid yields no view, which counts as false here.
    EXPECT_EQ(view(c.uid).has_value() && view(c.uid)->notArrived, c.status == AttachmentFileStatus::notArrived)
        << c.uid;
    EXPECT_EQ(availability->checksInFlight(), 0u);
  }
}

TEST_F(AttachmentAvailabilityTest, ViewsTellWhetherTheFileIsHereOrHasNotArrived) {
  const ImportedAttachment pdf = import(source("a.pdf", "%PDF-1.4"));
  const auto ready = view(pdf.attachment.uid);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->filePath, attachmentsFolder() / (pdf.attachment.sha256 + ".pdf"));
  EXPECT_EQ(ready->thumbnailPath, std::nullopt);
  EXPECT_FALSE(ready->notArrived);

  useDownloads(nothingUploadedYet);
  // A hash of the right length with no stored file behind it, so the view has a row to show but no
  // path.
  const auto waiting = view(insertRow(std::string(64, 'c'), "png"));
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->filePath, std::nullopt);
  EXPECT_TRUE(waiting->notArrived);
  EXPECT_EQ(view("00000000000000000000000000000000"), std::nullopt);
}

TEST_F(AttachmentAvailabilityTest, OneCheckPerUidIsInFlightAndItsCallersShareTheAnswer) {
  GatedDownloads downloads;
  useDownloads(downloads);
  const std::string uid = insertRow(std::string(64, 'd'), "png");
  // Both calls are made before the gate opens, so the second meets the first one's check still
  // running. It must join that check: one fetch, one entry in flight, and one answer handed to
  // both tasks.
  auto first = availability->ensureLocal(uid);
  auto second = availability->ensureLocal(uid);
  waitUntil([&] { return downloads.calls == 1; });
  EXPECT_EQ(availability->checksInFlight(), 1u);
  EXPECT_EQ(downloads.targets.at(0), attachmentsFolder() / (std::string(64, 'd') + ".png"));
  downloads.gate.open(AttachmentFileStatus::failed);
  EXPECT_EQ(awaitTask(std::move(first)), AttachmentFileStatus::failed);
  EXPECT_EQ(awaitTask(std::move(second)), AttachmentFileStatus::failed);
  EXPECT_EQ(availability->checksInFlight(), 0u);
  // The next call checks again (the open gate answers it at once).
  EXPECT_EQ(awaitTask(availability->ensureLocal(uid)), AttachmentFileStatus::failed);
  // One fetch for the shared pair and one for the later call: a failed answer is not remembered
  // once its check has ended.
  EXPECT_EQ(downloads.calls, 2);
}

TEST_F(AttachmentAvailabilityTest, TheSweepKeepsAFileWhileItIsBeingFetched) {
  GatedDownloads downloads;
  useDownloads(downloads);
  const std::string sha(64, 'e');
  insertRow(sha, "png");
  sql("DELETE FROM attachments");
  const std::string uid = insertRow(sha, "png");
  auto fetching = availability->ensureLocal(uid);
  waitUntil([&] { return downloads.calls == 1; });
  // With its row gone the content is an orphan, which the sweep would normally delete. The running
  // fetch is now the one thing that protects it.
  sql("DELETE FROM attachments");
  // The fetch writes its ".part" and renames it while the row is gone.
  writeBytes(attachmentsFolder() / (sha + ".png.part"), "partial");
  writeBytes(attachmentsFolder() / (sha + ".png"), "fetched");
  // Nothing may be removed yet, neither the finished file nor the partial one, because the held
  // fetch still claims this content.
  EXPECT_EQ(awaitTask(files->sweep()), 0);
  downloads.gate.open(AttachmentFileStatus::ready);
  awaitTask(std::move(fetching));
  // Once the fetch has ended its claim is gone, so the same two files, the ".png" and the
  // ".png.part", are both swept.
  EXPECT_EQ(awaitTask(files->sweep()), 2);
}

TEST_F(AttachmentAvailabilityTest, ThumbnailsAreAtMost1080WideValidPngsSharedByContent) {
  struct Case {
    int width, height;
    int thumbWidth, thumbHeight;
    const char* format;
  };
  // Wider pictures shrink to 1080 and keep their shape: 2000x1000 scales by 0.54 to 1080x540. At
  // 1081x200 the height becomes 199.8 and rounds to 200. 800x600 is already narrow enough and is
  // not enlarged.
  const Case cases[] = {{2000, 1000, 1080, 540, "PNG"}, {800, 600, 800, 600, "JPEG"}, {1081, 200, 1080, 200, "BMP"},
                        {4000, 3000, 1080, 810, "WEBP"}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.width) + "." + QByteArray(c.format).toLower().toStdString();
    const ImportedAttachment imported = import(picture(name, c.width, c.height, c.format));
    const auto shown = view(imported.attachment.uid);
    ASSERT_TRUE(shown && shown->thumbnailPath) << name;
    EXPECT_EQ(*shown->thumbnailPath, thumbsFolder() / (imported.attachment.sha256 + ".png"));
    EXPECT_EQ(sizeByIdentify(*shown->thumbnailPath), std::make_pair(c.thumbWidth, c.thumbHeight)) << name;
    EXPECT_NE(shell("pngcheck " + quoted(*shown->thumbnailPath)).find("OK"), std::string::npos) << name;
  }
  // The same content under two extensions: two stored files, one thumbnail.
  const fs::path png = picture("same.png", 300, 200);
  // Copied byte for byte, so the hash is equal and the extension alone differs. The file still
  // holds PNG data under its ".bmp" name.
  fs::copy_file(png, sources() / "same.bmp");
  const ImportedAttachment a = import(png);
  const ImportedAttachment b = import(sources() / "same.bmp", "same.bmp", "image/bmp");
  ASSERT_TRUE(view(a.attachment.uid)->thumbnailPath);
  ASSERT_TRUE(view(b.attachment.uid)->thumbnailPath);
  EXPECT_TRUE(fs::exists(attachmentsFolder() / (a.attachment.sha256 + ".png")));
  EXPECT_TRUE(fs::exists(attachmentsFolder() / (a.attachment.sha256 + ".bmp")));
  // One thumbnail for each of the four cases plus one for the shared content makes five; a
  // thumbnail named by extension as well would make six.
  EXPECT_EQ(filesIn(thumbsFolder()), std::size(cases) + 1);
}

TEST_F(AttachmentAvailabilityTest, ViewsOfOnePictureAskedAtOnceShareOneValidThumbnail) {
  const ImportedAttachment photo = import(picture("photo.jpg", 2400, 1600, "JPEG"));
  std::vector<QCoro::Task<std::optional<AttachmentFileView>>> asked;
  // All four tasks exist before the first is awaited, so their thumbnail work can overlap on the
  // same target file.
  for (int i = 0; i < 4; ++i) asked.push_back(download->call(photo.attachment.uid));
  for (auto& task : asked) {
    const auto shown = awaitTask(std::move(task));
    ASSERT_TRUE(shown && shown->thumbnailPath);
    EXPECT_NE(shell("pngcheck " + quoted(*shown->thumbnailPath)).find("OK"), std::string::npos);
  }
  // A leftover temporary file would be counted here too, not just a second thumbnail.
  EXPECT_EQ(filesIn(thumbsFolder()), 1u);
}

TEST_F(AttachmentAvailabilityTest, AnSvgOrAnUndecodablePictureHasAPathAndNoThumbnail) {
  const ImportedAttachment svg = import(source("d.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>"));
  const ImportedAttachment broken = import(source("broken.png", "not a png at all"));
  for (const auto& imported : {svg, broken}) {
    const auto shown = view(imported.attachment.uid);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->filePath);
    EXPECT_EQ(shown->thumbnailPath, std::nullopt);
  }
  EXPECT_EQ(filesIn(thumbsFolder()), 0u);
}

TEST_F(AttachmentAvailabilityTest, RowsNamingPathsOutsideTheFoldersTouchNothingThere) {
  // Targets a crafted row could reach from the attachments or thumbs folder.
  const fs::path support = temp / "support";
  fs::create_directories(support / "etc");
  writeBytes(support / "etc" / "passwd", "secret");
  writeBytes(support / "victim.png", "keep");
  writeBytes(temp / "outside.png", "keep");
  GatedDownloads downloads;
  useDownloads(downloads);
  const std::string sha(64, 'f');
  // The path steps sit in the hash for some rows and in the extension for others, there beside a
  // well-formed hash. Checking one column would therefore let the other kind through.
  const std::string uids[] = {insertRow("../../etc/passwd", ""), insertRow("../etc/passwd", "png"),
                              insertRow(sha, "/../../victim"), insertRow(sha, "png/../../../outside"),
                              insertRow("../victim", "png")};
  // The real sqlite3 tool writes one more such row, as an outside writer would.
  awaitTask(db->closeQuietly());
  // A successful INSERT prints nothing, so "echo ok" supplies the output that tells success from
  // failure.
  ASSERT_FALSE(shell("sqlite3 " + quoted(file()) +
                     " \"INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, "
                     "hlc) VALUES ('" + std::string(32, '9') + "', '" + page +
                     "', '../../etc/passwd', 'png', 'p', 'image/png', 1, 1, 'h');\" && echo ok")
                   .empty());
  // The context and the file store were built on the database that was just closed, so they are
  // built anew on the reopened one, and the download side after them.
  db = AppDatabase::openInBackground(file());
  context = std::make_unique<StoreContext>(*db, sink, clock);
  files = std::make_unique<AttachmentFiles>(*db, *folders);
  useDownloads(downloads);
  // Taken after the setup has written its last file, so a later difference can come from the
  // checks, views or sweep below.
  const auto before = filesOutside(temp.path(), {attachmentsFolder(), thumbsFolder()});
  std::vector<std::string> all(std::begin(uids), std::end(uids));
  all.push_back(std::string(32, '9'));
  for (const std::string& uid : all) {
    // The status is missing and not notArrived, although the step is signed in: such a row is
    // turned away before a fetch. The gate is never opened in this test, so a fetch that did start
    // would stay suspended.
    EXPECT_EQ(awaitTask(availability->ensureLocal(uid)), AttachmentFileStatus::missing) << uid;
    const auto shown = view(uid);
    ASSERT_TRUE(shown) << uid;
    EXPECT_EQ(shown->filePath, std::nullopt);
    EXPECT_EQ(shown->thumbnailPath, std::nullopt);
    EXPECT_FALSE(shown->notArrived);
  }
  awaitTask(files->sweep());
  EXPECT_EQ(downloads.calls, 0);
  EXPECT_EQ(filesOutside(temp.path(), {attachmentsFolder(), thumbsFolder()}), before);
}

}  // namespace
}  // namespace vellumo::testing
