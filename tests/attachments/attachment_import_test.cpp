/*
 * Imports real files through the fixture's importer and compares the outcome in three places: the
 * attachments row, the block that shows it and the file kept under its content hash. The hash is
 * checked against the system's sha256sum as an independent source. Refused or failed imports are
 * judged by what they leave behind in the tables and folders. The last two tests cover the sweep,
 * which removes a stored file that has no row once nothing holds it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "attachments/image_files.h"
#include "attachments_fixture.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;

class AttachmentImportTest : public AttachmentsTest {
 protected:
  // The tool prints the 64 hex digits before the file name, so the cut keeps the digest alone. A
  // failed command gives an empty string.
  std::string sha256sum(const fs::path& path) { return shell("sha256sum " + quoted(path)).substr(0, 64); }
  // Turns the outcome into one comparable word: the failure's code, or "imported" when nothing was
  // thrown. Another exception type passes through and fails the test.
  std::string failureOf(const fs::path& path, const std::string& name) {
    try {
      import(path, name);
    } catch (const AttachmentImportFailure& failure) {
      return failure.code();
    }
    return "imported";
  }
  std::size_t tempLeftovers() { return filesIn(folders->subfolder(AttachmentFileStore::kTempFolder)); }
};

TEST_F(AttachmentImportTest, StoresTheFileUnderTheHashThatSha256sumGivesAndWritesRowAndBlockTogether) {
  // 300000 bytes plus the 4 of "tail" give the size 300004 expected below.
  const fs::path pdf = source("Report.PDF", std::string(300000, 'x') + "tail");
  const ImportedAttachment imported = import(pdf);
  const std::string expected = sha256sum(pdf);
  ASSERT_EQ(expected.size(), 64u);
  EXPECT_EQ(imported.attachment.sha256, expected);
  EXPECT_EQ(imported.attachment.ext, "pdf");
  EXPECT_EQ(imported.attachment.mime, "application/pdf");
  EXPECT_EQ(imported.attachment.originalName, "Report.PDF");
  EXPECT_EQ(imported.attachment.size, 300004);
  EXPECT_EQ(imported.attachment.blockUid, imported.block.uid);
  EXPECT_EQ(imported.block.type, "file");
  EXPECT_EQ(imported.block.props, (nlohmann::ordered_json{{"att", imported.attachment.uid}}));
  EXPECT_EQ(sha256sum(attachmentsFolder() / (expected + ".pdf")), expected);
  EXPECT_EQ(count("SELECT count(*) AS n FROM blocks WHERE uid = '" + imported.block.uid + "'"), 1);
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(tempLeftovers(), 0u);
}

TEST_F(AttachmentImportTest, IdenticalContentIsStoredOnceWithTwoRecordsAndTwoBlocks) {
  const fs::path a = source("a.txt", "same bytes");
  const fs::path b = source("b.txt", "same bytes");
  const ImportedAttachment first = import(a);
  const ImportedAttachment second = import(b);
  EXPECT_EQ(first.attachment.sha256, second.attachment.sha256);
  EXPECT_NE(first.attachment.uid, second.attachment.uid);
  EXPECT_NE(first.block.uid, second.block.uid);
  EXPECT_EQ(filesIn(attachmentsFolder()), 1u);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(tempLeftovers(), 0u);
}

TEST_F(AttachmentImportTest, TheExtensionComesFromTheNameAndTheBlockTypeFromTheMediaType) {
  struct Case {
    const char* file;
    const char* name;
    const char* mime;
    const char* ext;
    const char* type;
  };
  // In the first case the name says png but the media type is generic: the extension follows the
  // name, and the block stays a file. The last extension has 11 characters, one too many, so it is
  // dropped.
  const Case cases[] = {
      {"blob.dat", "photo.png", "application/octet-stream", "png", "file"},
      {"x.svg", "x.svg", "image/svg+xml", "svg", "image"},
      {"long.abcdefghijk", "long.abcdefghijk", "application/octet-stream", "", "file"},
  };
  for (const Case& c : cases) {
    // The file's own name is part of its bytes, so each case has its own hash and cannot meet
    // another's existence check.
    const ImportedAttachment imported = import(source(c.file, std::string("<svg/>") + c.file), c.name, c.mime);
    EXPECT_EQ(imported.attachment.ext, c.ext) << c.file;
    EXPECT_EQ(imported.block.type, c.type) << c.file;
    EXPECT_TRUE(fs::exists(attachmentsFolder() / (c.ext[0] ? imported.attachment.sha256 + "." + c.ext
                                                            : imported.attachment.sha256)));
  }
}

TEST_F(AttachmentImportTest, PicturesGetTheirSizeFromTheHeaderEvenWithADamagedBody) {
  const fs::path png = picture("wide.png", 640, 360);
  const ImportedAttachment whole = import(png);
  EXPECT_EQ(whole.block.type, "image");
  EXPECT_EQ(whole.attachment.width, 640);
  EXPECT_EQ(whole.attachment.height, 360);

  std::string bytes;
  {
    std::ifstream in(png, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Half the bytes still hold the PNG header with width and height, but the pixel data is cut
  // short and cannot be decoded.
  bytes.resize(bytes.size() / 2);
  const ImportedAttachment damaged = import(source("damaged.png", bytes));
  EXPECT_EQ(damaged.block.type, "file");  // a picture block could only say "not found"
  EXPECT_EQ(damaged.attachment.width, 640);
  EXPECT_EQ(damaged.attachment.height, 360);

  const ImportedAttachment svg =
      import(source("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'/>"));
  EXPECT_EQ(svg.block.type, "image");
  EXPECT_EQ(svg.attachment.width, std::nullopt);
}

TEST_F(AttachmentImportTest, OnlyPicturesThatDecodeOrAreTooLargeToDecodeBecomePictureBlocks) {
  struct Case {
    std::filesystem::path file;
    std::string blockType;
  };
  std::vector<Case> cases;
  for (const auto& broken : undecodablePictures()) cases.push_back({broken, "file"});
  // Claims 10,000,000,000 pixels but stores a single row. It still becomes a picture block,
  // because too large to decode is not treated as broken.
  cases.push_back({claimingPng("huge.png", 100000, 100000), "image"});
  cases.push_back({claimingPng("small.png", 40, 30), "image"});
  cases.push_back({picture("photo.jpg", 320, 200, "JPEG"), "image"});
  cases.push_back({source("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'/>"), "image"});
  for (const Case& c : cases) {
    const ImportedAttachment imported = import(c.file);
    EXPECT_EQ(imported.block.type, c.blockType) << c.file.filename();
    // The row keeps what the file is, whichever block shows it.
    EXPECT_EQ(imported.attachment.mime, MimeTypes::lookup(c.file.string())) << c.file.filename();
  }
  // 8192 × 8192 is 67108864 pixels and passes; one more row makes 67117056, which is too many.
  EXPECT_FALSE(ImageFiles::claimsTooMany(QSize(8192, 8192)));
  EXPECT_TRUE(ImageFiles::claimsTooMany(QSize(8192, 8193)));
  // This file also lacks every row but the first, yet the answer is tooLarge: the size claimed in
  // the header outranks the missing pixels.
  EXPECT_EQ(ImageFiles::check(claimingPng("over.png", 8192, 8193)), ImageFiles::Decoding::tooLarge);
}

TEST_F(AttachmentImportTest, TheLimitIsExactlyOneHundredMebibytes) {
  const fs::path exact = sources() / "exact.bin";
  const fs::path over = sources() / "over.bin";
  // The sizes are 100 × 1024 × 1024 bytes and one byte more. truncate prints nothing, so the echo
  // is what tells success from the empty string shell() gives on failure.
  ASSERT_FALSE(shell("truncate -s 104857600 " + quoted(exact) + " && truncate -s 104857601 " + quoted(over) +
                     " && echo ok")
                   .empty());
  EXPECT_EQ(failureOf(over, "over.bin"), "too_large");
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(filesIn(attachmentsFolder()), 0u);
  EXPECT_EQ(tempLeftovers(), 0u);

  const ImportedAttachment imported = import(exact);
  EXPECT_EQ(imported.attachment.size, 104857600);
  EXPECT_EQ(imported.attachment.sha256, sha256sum(exact));
}

TEST_F(AttachmentImportTest, OnlyRegularFilesAreReadAndAFifoIsRefusedWithoutWaitingForAWriter) {
  const fs::path pipe = sources() / "growing";
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // plain open would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(failureOf(pipe, "growing.bin"), "copy");
  // An endless device: copying until the limit would end in "too_large", so "copy" shows that it
  // was refused for its kind.
  EXPECT_EQ(failureOf("/dev/zero", "zero.bin"), "copy");
  EXPECT_EQ(failureOf(sources() / "absent.txt", "absent.txt"), "copy");
  EXPECT_EQ(failureOf(sources(), "folder"), "copy");
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(filesIn(attachmentsFolder()), 0u);
  EXPECT_EQ(tempLeftovers(), 0u);
}

TEST_F(AttachmentImportTest, ALinkIsFollowedToTheRegularFileItNames) {
  const fs::path target = source("target.md", "# title");
  fs::create_symlink(target, sources() / "link.md");
  const ImportedAttachment imported = import(sources() / "link.md");
  EXPECT_EQ(imported.attachment.mime, "text/markdown");
  EXPECT_EQ(imported.attachment.sha256, sha256sum(target));
}

TEST_F(AttachmentImportTest, AFailedTransactionLeavesNoRowNoBlockAndTheFileForTheSweep) {
  const fs::path file = source("note.txt", "text");
  // The block's insert fails after the row's.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON blocks BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(import(file), AppFailure);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM blocks"), 0);
  // The copy into the folder comes before the transaction and is not undone with it, so a file
  // without a row stays behind.
  EXPECT_EQ(filesIn(attachmentsFolder()), 1u);
  EXPECT_EQ(awaitTask(files->sweep()), 1);
  EXPECT_EQ(filesIn(attachmentsFolder()), 0u);
}

TEST_F(AttachmentImportTest, TheSweepKeepsACopiedFileUntilItsRowHasCommitted) {
  const fs::path file = source("held.txt", "held bytes");
  // No row is written in this test, so the hold alone keeps the file from the first sweep.
  CopiedFile copied = awaitTask(fileStore->copyIn(file, "held.txt"));
  ASSERT_TRUE(fs::exists(copied.path));
  EXPECT_EQ(awaitTask(files->sweep()), 0);
  EXPECT_TRUE(fs::exists(copied.path));
  copied.hold.reset();
  EXPECT_EQ(awaitTask(files->sweep()), 1);
  EXPECT_FALSE(fs::exists(copied.path));
}

}  // namespace
}  // namespace vellumo::testing
