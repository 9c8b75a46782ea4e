// Writing backup archives, checked with the real unzip, zipinfo and sqlite3,
// and reading them back.
#include <gtest/gtest.h>

#include <chrono>

#include "backup/backup_archive.h"
#include "backup/backup_exception.h"
#include "backup/file_hash.h"
#include "backup/hex.h"
#include "backup_test_tools.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using namespace std::chrono;
using testing::pathArg;
using testing::TempFolder;

// Attachment files are stored under their content hash, as the app does.
std::string hashOf(const std::string& bytes, const TempFolder& folder) {
  // FileHash reads from a path, so the bytes go through a scratch file in the test's folder. A
  // later call overwrites it.
  testing::writeBytes(folder / "hash-input", bytes);
  return FileHash::sha256(folder / "hash-input");
}

// Sets up a job that can be written as it stands: a real database and two attachments. A test
// changes job_ before it calls write, and since gtest builds a new fixture per test, the change
// stays in that test.
class BackupArchiveWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 2000 rows and user_version 4 are what a test later asks of the unpacked database. The
    // version equals job_.schemaVersion below.
    const auto made = testing::runTool(
        "sqlite3", {pathArg(database()), "CREATE TABLE pages(id INTEGER PRIMARY KEY, title TEXT);"
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                         "INSERT INTO pages(title) SELECT 'Page ' || i FROM n; PRAGMA user_version = 4;"});
    ASSERT_EQ(made.exitCode, 0) << made.out;
    // One name with an extension and one that is the bare 64-digit hash, since both forms have to
    // be accepted.
    for (const auto& [content, ext] : std::vector<std::pair<std::string, std::string>>{{"first picture", ".png"}, {"a text", ""}}) {
      const std::string name = hashOf(content, folder_) + ext;
      testing::writeBytes(folder_ / "attachments" / name, content);
      job_.attachmentSources.push_back({name, folder_ / "attachments" / name});
    }
    job_.databasePath = database();
    // Nothing here creates out/nested, so write has to make the missing parent folders itself.
    job_.archivePath = folder_ / "out" / "nested" / "Vellumo-backup-2025-03-01.zip";
    job_.appVersion = "0.2.0+2";
    job_.schemaVersion = 4;
    job_.createdAt = BackupManifest::Time(sys_days(2025y / March / 1) + 9h + 15min + 2s + 123ms);
    // The 2000 and the 2 match the rows and attachments made above, but they are plain input:
    // write passes counts on and does not measure them.
    job_.counts = {2000, 0, 0, 0, 2};
    job_.appPlatform = "linux";
  }
  std::filesystem::path database() const { return folder_ / "copy.sqlite"; }

  TempFolder folder_;
  BackupArchiveJob job_;
};

TEST_F(BackupArchiveWrite, TheArchivePassesTheZipToolsAndReadsBack) {
  std::vector<double> progress;
  const BackupManifest manifest = BackupArchive::write(job_, [&](double v) { progress.push_back(v); });

  const auto test = testing::runTool("unzip", {"-t", pathArg(job_.archivePath)});
  EXPECT_EQ(test.exitCode, 0) << test.out;
  EXPECT_NE(test.out.find("No errors detected"), std::string::npos) << test.out;

  // Entries in order, methods, modes, no folder entry.
  const auto listing = testing::runTool("zipinfo", {pathArg(job_.archivePath)});
  ASSERT_EQ(listing.exitCode, 0) << listing.out;
  std::vector<std::string> lines;
  std::istringstream in(listing.out);
  // zipinfo also prints a heading and a totals line. Filtering on the type character drops those
  // but keeps folders (d) and links (l), so an unwanted folder entry would raise the count above 4
  // instead of passing unseen.
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("-") || line.starts_with("d") || line.starts_with("l")) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << listing.out;
  // The manifest comes first, then the database, then the attachments in the order of the job. The
  // names lack the attachments/ folder, which is why they are compared with ends_with.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"manifest.json", "defX"}, {"vellumo.sqlite", "defX"},
      {job_.attachmentSources[0].name, "stor"}, {job_.attachmentSources[1].name, "stor"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with("-rw-r--r--")) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(expected[i].first)) << lines[i];
    // Three letters are enough, as the fourth letter of zipinfo's "def" code varies with the
    // deflate level. The leading space ties the match to the start of a column.
    EXPECT_NE(lines[i].find(" " + expected[i].second.substr(0, 3)), std::string::npos) << lines[i];
  }
  const auto verbose = testing::runTool("zipinfo", {"-v", pathArg(job_.archivePath)});
  EXPECT_NE(verbose.out.find("compression method:                             deflated"), std::string::npos);
  EXPECT_NE(verbose.out.find("compression method:                             none (stored)"), std::string::npos);

  // The database inside is the database, whole.
  const auto unzipped = testing::runTool("unzip", {"-q", pathArg(job_.archivePath), "-d", pathArg(folder_ / "x")});
  ASSERT_EQ(unzipped.exitCode, 0) << unzipped.out;
  const auto check = testing::runTool("sqlite3", {pathArg(folder_ / "x" / "vellumo.sqlite"),
                                                  "PRAGMA integrity_check; PRAGMA user_version; SELECT count(*) FROM pages;"});
  EXPECT_EQ(check.out, "ok\n4\n2000\n");
  // keys_unsorted reports the keys in file order, where jq's plain keys would sort them and hide a
  // change of order.
  const auto manifestKeys = testing::runTool("jq", {"-c", "keys_unsorted", pathArg(folder_ / "x" / "manifest.json")});
  EXPECT_EQ(manifestKeys.out, "[\"format\",\"formatVersion\",\"appVersion\",\"appPlatform\",\"schemaVersion\",\"createdAt\","
                              "\"counts\",\"database\",\"attachments\"]\n");
  const auto digest = testing::runTool("sha256sum", {pathArg(database())});
  // sha256sum prints the digest and then the file name, so the first 64 characters are the digest.
  // It is worked out apart from FileHash.
  EXPECT_EQ(manifest.database.sha256, digest.out.substr(0, 64));
  EXPECT_EQ(manifest.database.size, static_cast<std::int64_t>(std::filesystem::file_size(database())));

  EXPECT_EQ(BackupArchive::readManifest(job_.archivePath), manifest);
  ASSERT_FALSE(progress.empty());
  // Repeated values are allowed, steps back are not. Together with a first value of at least 0 and
  // a last value of 1, this keeps all reported values within 0 to 1.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  EXPECT_GE(progress.front(), 0.0);
}

TEST_F(BackupArchiveWrite, SourcesThatAreMissingOrMisnamedAreLeftOut) {
  // Five sources that must be dropped without failing the backup. This one has a well-formed name
  // but no file. The next three point at a file that exists, so absence cannot be the reason:
  // upper-case hex digits, an extension of 11 letters, and a name that climbs out of its folder.
  job_.attachmentSources.push_back({std::string(64, 'c') + ".png", folder_ / "gone.png"});
  testing::writeBytes(folder_ / "upper", "x");
  job_.attachmentSources.push_back({std::string(64, 'C'), folder_ / "upper"});
  job_.attachmentSources.push_back({std::string(64, 'd') + ".abcdefghijk", folder_ / "upper"});
  job_.attachmentSources.push_back({"../" + std::string(64, 'e'), folder_ / "upper"});
  // One byte over the attachment limit (sparse, so nothing is written).
  testing::writeBytes(folder_ / "huge", "");
  std::filesystem::resize_file(folder_ / "huge", 100LL * 1024 * 1024 + 1);
  job_.attachmentSources.push_back({std::string(64, 'f') + ".bin", folder_ / "huge"});
  const BackupManifest manifest = BackupArchive::write(job_, {});
  ASSERT_EQ(manifest.attachments.size(), 2u);
  EXPECT_EQ(manifest.counts.attachments, 2);  // counts stay as the job gave them
  // Names in the manifest carry the attachments/ folder, names in the job do not. The hash is the
  // first 64 characters of the job's name, without the extension.
  EXPECT_EQ(manifest.attachments[0].name, "attachments/" + job_.attachmentSources[0].name);
  EXPECT_EQ(manifest.attachments[0].sha256, job_.attachmentSources[0].name.substr(0, 64));
  // -Z1 prints bare names, one to a line, so comparing the whole output also shows that no dropped
  // source left an entry behind.
  const auto listing = testing::runTool("unzip", {"-Z1", pathArg(job_.archivePath)});
  EXPECT_EQ(listing.out, "manifest.json\nvellumo.sqlite\nattachments/" + job_.attachmentSources[0].name + "\nattachments/" +
                             job_.attachmentSources[1].name + "\n");
}

TEST_F(BackupArchiveWrite, NoAttachmentsGiveAnEmptyListAndAValidArchive) {
  job_.attachmentSources.clear();
  const BackupManifest manifest = BackupArchive::write(job_, {});
  EXPECT_TRUE(manifest.attachments.empty());
  EXPECT_NE(testing::readBytes(folder_ / "out" / "nested" / "Vellumo-backup-2025-03-01.zip").size(), 0u);
  EXPECT_EQ(BackupArchive::readManifest(job_.archivePath).attachments.size(), 0u);
}

TEST_F(BackupArchiveWrite, ACancelOrAFailureLeavesNoArchive) {
  // The older file is there for the first round. It must be gone after the cancel as well, so a
  // caller must not aim write at a file it still needs.
  testing::writeBytes(job_.archivePath, "an older file at the path");
  // Cancelled before, while hashing, and while the zip is written.
  for (int cancelAfter : {0, 1, 3}) {
    // The count starts anew each round: with cancelAfter 0 the first question is answered yes,
    // with 1 the second, with 3 the fourth.
    int asked = 0;
    // The inner catch checks which problem was reported, then rethrows so that EXPECT_THROW still
    // sees the exception.
    EXPECT_THROW(
        {
          try {
            BackupArchive::write(job_, {}, [&] { return asked++ >= cancelAfter; });
          } catch (const BackupException& e) {
            EXPECT_EQ(e.problem(), BackupProblem::cancelled);
            throw;
          }
        },
        BackupException);
    EXPECT_FALSE(std::filesystem::exists(job_.archivePath)) << cancelAfter;
    // Looks at the whole folder, which would also reveal a partial file under a temporary name.
    EXPECT_EQ(testing::filesUnder(job_.archivePath.parent_path()), std::vector<std::string>{}) << cancelAfter;
  }
  job_.databasePath = folder_ / "no-database.sqlite";
  EXPECT_ANY_THROW(BackupArchive::write(job_, {}));
  EXPECT_FALSE(std::filesystem::exists(job_.archivePath));
  // A database no reader would accept is not archived at all.
  testing::writeBytes(folder_ / "huge.sqlite", "");
  // One byte over the limit, 4,294,967,297. The LL makes the product 64-bit, as it would overflow
  // an int.
  std::filesystem::resize_file(folder_ / "huge.sqlite", 4LL * 1024 * 1024 * 1024 + 1);
  job_.databasePath = folder_ / "huge.sqlite";
  EXPECT_THROW(BackupArchive::write(job_, {}), std::length_error);
  EXPECT_FALSE(std::filesystem::exists(job_.archivePath));
}

// Past 4 GiB an entry needs zip64 records; a database at the format's limit
// is written with them and reads back (sparse zeros: quick to hash and
// deflate, no disk taken).
TEST_F(BackupArchiveWrite, ADatabaseAtTheLimitGetsZip64Records) {
  job_.databasePath = folder_ / "huge.sqlite";
  testing::writeBytes(job_.databasePath, "");
  // 4,294,967,296 is one more than a 32-bit size field can hold, and it is still accepted: the
  // limit itself is allowed, one byte more is refused.
  std::filesystem::resize_file(job_.databasePath, 4LL * 1024 * 1024 * 1024);
  job_.attachmentSources.resize(1);
  const BackupManifest manifest = BackupArchive::write(job_, {});
  EXPECT_EQ(manifest.database.size, 4LL * 1024 * 1024 * 1024);
  // The headers as zipinfo reads them (testing the content would inflate
  // the 4 GiB once more).
  const auto verbose = testing::runTool("zipinfo", {"-v", pathArg(job_.archivePath)});
  EXPECT_EQ(verbose.exitCode, 0) << verbose.out.substr(0, 3000);
  EXPECT_NE(verbose.out.find("PKWARE 64-bit sizes"), std::string::npos) << verbose.out.substr(0, 3000);
  EXPECT_EQ(BackupArchive::readManifest(job_.archivePath).database.size, 4LL * 1024 * 1024 * 1024);
}

TEST(FileHashAndHex, MatchTheSystemsDigest) {
  TempFolder folder;
  // Over two reads of 1 MiB, the last one short.
  std::string bytes(2 * 1024 * 1024 + 17, '\0');
  // The pattern repeats after 251 bytes, which does not divide 1 MiB: the first read starts with
  // 0, the second with 39. A read that was repeated or swapped would therefore change the digest.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  testing::writeBytes(folder / "f", bytes);
  std::vector<std::int64_t> chunks;
  // The callback gets the size of each read, not a running total, which would have ended in
  // 2097169.
  const std::string hash = FileHash::sha256(folder / "f", [&](std::int64_t n) { chunks.push_back(n); });
  EXPECT_EQ(hash, testing::runTool("sha256sum", {testing::pathArg(folder / "f")}).out.substr(0, 64));
  EXPECT_EQ(chunks, (std::vector<std::int64_t>{1048576, 1048576, 17}));
  // The explicit length is needed because the text starts with a zero byte. The bytes cover
  // leading zeros (00, 0f) and values that are negative in a signed char (a0, ff).
  EXPECT_EQ(Hex::encode(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");
  EXPECT_THROW(FileHash::sha256(folder / "missing"), std::exception);
}

}  // namespace
}  // namespace vellumo
