/*
 * Checks how the newest safety copy is picked by the stamp in its file name, how it is exported as
 * an archive together with the live attachments, and which problem a failed export reports. The
 * tests put files into a safety folder that does not exist until one of them creates it. The
 * service then works in the scratch folder, where a success leaves the archive in its own
 * subfolder and a failure must leave nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup/backup_archive.h"
#include "backup/backup_exception.h"
#include "backup/safety_copy_service.h"
#include "backup_workspace_fixture.h"
#include "store/sqlite_cli.h"

namespace vellumo::testing {
namespace {

class SafetyCopyServiceTest : public BackupWorkspaceTest {
 protected:
  std::filesystem::path safety() const { return support() / "safety"; }
  SafetyCopyService service() { return SafetyCopyService({safety(), attachments(), tmp(), &clock, "0.2.0+2"}); }
  // A safety copy of the workspace's database at schema version `version`.
  std::filesystem::path copyAs(const std::string& name, int version) {
    std::filesystem::create_directories(safety());
    const std::filesystem::path copy = safety() / name;
    // VACUUM INTO refuses a target that already has content, so each name can be used once per
    // test.
    sql("VACUUM INTO ?", {copy.string()});
    // Runs on the copy, so the live database keeps its own version.
    cliScript(copy, "PRAGMA user_version = " + std::to_string(version));
    return copy;
  }
  BackupProblem problemOfCreate() {
    try {
      SafetyCopyService made = service();
      awaitTask(made.create());
    } catch (const BackupException& failure) {
      return failure.problem();
    }
    // Records the failure without ending the function; the value returned below equals what some
    // callers expect and would not fail them by itself.
    ADD_FAILURE() << "the safety copy export did not fail";
    return BackupProblem::invalid;
  }
};

TEST_F(SafetyCopyServiceTest, NewestIsTheLatestStampNotTheGreatestName) {
  std::filesystem::create_directories(safety());
  for (const char* name : {"vellumo-3-4-20250101090000.sqlite", "vellumo-2-4-20260101090000.sqlite",
                           "vellumo-3-4-20270101090000.sqlite-wal", "other-2-4-20290101090000.sqlite",
                           "vellumo-2-4-nostamp.sqlite"})
    writeBytes(safety() / name, "x");
  // By name the vellumo-3 file sorts last, but its 2025 stamp is older than 2026. The later 2027
  // and 2029 stamps lose on their suffix and prefix.
  EXPECT_EQ(SafetyCopyService::newestCopy(safety()), safety() / "vellumo-2-4-20260101090000.sqlite");
  EXPECT_EQ(SafetyCopyService::stampOf("vellumo-2-4-20260101090000.sqlite"), std::optional<std::string>("20260101090000"));
  EXPECT_EQ(SafetyCopyService::stampOf("vellumo-2-4-2026.sqlite"), std::nullopt);
}

TEST_F(SafetyCopyServiceTest, ExportsTheCopyWithItsVersionAndTheAttachmentFiles) {
  writeWorkspace();
  copyAs("vellumo-3-4-20260101090000.sqlite", 3);
  // A name the archive format has no place for is left out.
  writeBytes(attachments() / "ABCDEF.png", "upper case");

  SafetyCopyService made = service();
  const std::filesystem::path archive = awaitTask(made.create());
  EXPECT_EQ(archive.parent_path().parent_path(), tmp());
  EXPECT_TRUE(archive.parent_path().filename().string().starts_with("safety-"));
  EXPECT_EQ(runTool("unzip", {"-tq", pathArg(archive)}).exitCode, 0);
  const BackupManifest manifest = BackupArchive::readManifest(archive);
  EXPECT_EQ(manifest.schemaVersion, 3);
  EXPECT_EQ(manifest.appPlatform, std::nullopt);
  EXPECT_EQ(manifest.counts.pages, 2);
  EXPECT_EQ(manifest.attachments.size(), 2u);
}

TEST_F(SafetyCopyServiceTest, FailuresNameTheirProblemAndLeaveNoWorkFolder) {
  EXPECT_EQ(problemOfCreate(), BackupProblem::invalid);  // no safety folder
  std::filesystem::create_directories(safety());
  EXPECT_EQ(problemOfCreate(), BackupProblem::invalid);  // an empty one
  // The name carries a valid stamp, so the file is picked and the export fails on its content
  // instead.
  writeBytes(safety() / "vellumo-3-4-20260101090000.sqlite", std::string(8192, 'g'));
  EXPECT_EQ(problemOfCreate(), BackupProblem::damaged);  // not a database
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
}

}  // namespace
}  // namespace vellumo::testing
