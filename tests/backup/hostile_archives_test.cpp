// Archives made by Python's zipfile that break one rule each: every one is
// refused with the format's problem, and entries that lie about their size
// stop at the declared size while they are read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "backup/backup_archive.h"
#include "backup/backup_exception.h"
#include "backup/zip_reader.h"
#include "backup_test_tools.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::TempFolder;

class HostileArchives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    const auto made = testing::runTool("python3", {testing::referenceScript("hostile_zips.py"), testing::pathArg(folder_->path())});
    ASSERT_EQ(made.exitCode, 0) << made.out;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::filesystem::path fixture(const std::string& name) { return folder_->path() / (name + ".zip"); }

  static std::optional<BackupProblem> readProblem(const std::string& name) {
    try {
      BackupArchive::readManifest(fixture(name));
      return std::nullopt;
    } catch (const BackupException& e) {
      return e.problem();
    }
  }

  static TempFolder* folder_;
};
TempFolder* HostileArchives::folder_ = nullptr;

// One of this process's memory figures from /proc/self/status, in KiB:
// "VmRSS" what it holds now, "VmHWM" the most it held since the last
// resetPeakMemory().
long memoryKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  ADD_FAILURE() << "no " << field << " in /proc/self/status";
  return 0;
}

// Starts the peak over from what the process holds now, so that one case's
// peak is not hidden by an earlier one's, nor are the freed blocks a memory
// checker keeps from earlier cases counted against the next.
void resetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  ASSERT_TRUE(clear.good()) << "cannot reset the peak through /proc/self/clear_refs";
}

TEST_F(HostileArchives, EachGivesTheFormatsProblem) {
  const auto invalid = BackupProblem::invalid;
  const auto damaged = BackupProblem::damaged;
  const std::vector<std::pair<std::string, std::optional<BackupProblem>>> cases = {
      {"sound", std::nullopt},
      {"with_folder_entry", std::nullopt},
      {"zip64_records", std::nullopt},
      {"duplicate_name", invalid},
      {"symlink_entry", invalid},
      {"extra_top_level_file", invalid},
      {"upper_case_hash", invalid},
      {"long_extension", invalid},
      {"parent_path", invalid},
      {"nested_parent_path", invalid},
      {"absolute_path", invalid},
      {"unlisted_attachment", invalid},
      {"manifest_not_object", invalid},
      {"manifest_bad_utf8", invalid},
      {"manifest_missing", invalid},
      {"manifest_too_long", invalid},
      {"manifest_size_lies", invalid},
      {"not_a_zip", invalid},
      {"database_missing", damaged},
      {"attachment_missing", damaged},
      {"database_size_off_by_one", damaged},
      {"database_inflates_past_size", damaged},
  };
  for (const auto& [name, expected] : cases) {
    resetPeakMemory();
    const long before = memoryKiB("VmRSS");
    EXPECT_EQ(readProblem(name), expected) << name;
    // Refused before its 16 MiB and more were read into memory.
    EXPECT_LT(memoryKiB("VmHWM") - before, 8 * 1024) << name;
  }
}

TEST_F(HostileArchives, TheListingHoldsOnlyTheFormatsFiles) {
  const ZipReader reader(fixture("with_folder_entry"));
  const ZipIndex index = reader.index();
  std::vector<std::string> names;
  for (const auto& [name, entry] : index) names.push_back(name);
  std::string hash;
  for (int i = 0; i < 32; ++i) hash += "ab";
  // The folder entry "attachments/" is accepted and not listed.
  EXPECT_EQ(names, (std::vector<std::string>{"attachments/" + hash + ".png", "manifest.json", "vellumo.sqlite"}));
}

TEST_F(HostileArchives, AnEntryThatInflatesPastItsSizeStopsAtTheDeclaredSize) {
  const ZipReader reader(fixture("database_inflates_past_size"));
  const ZipIndex index = reader.index();
  const ZipEntry& database = index.at("vellumo.sqlite");
  ASSERT_EQ(database.size, 1000);
  std::int64_t handedOn = 0;
  try {
    reader.read(database, [&](std::string_view piece) { handedOn += static_cast<std::int64_t>(piece.size()); });
    FAIL() << "read past the declared size";
  } catch (const BackupException& e) {
    EXPECT_EQ(e.problem(), BackupProblem::damaged);
  }
  EXPECT_LE(handedOn, 1000);

  // The sound entry reads whole.
  const ZipReader sound(fixture("sound"));
  std::string content;
  sound.read(sound.index().at("vellumo.sqlite"), [&](std::string_view piece) { content.append(piece); });
  EXPECT_EQ(content.size(), 4096u);
  EXPECT_TRUE(content.starts_with(std::string("SQLite format 3\0", 16)));
}

}  // namespace
}  // namespace vellumo
