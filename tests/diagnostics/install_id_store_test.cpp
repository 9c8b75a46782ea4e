/*
 * Checks how an install id is made, validated and kept on disk, and how the folder for it is
 * chosen. The store tests pass a lambda that names a temporary folder, then compare what getId
 * returns with the telemetry_id file itself, using a new store whenever the value has to come from
 * disk. The folder test scripts the system channel's answers and watches the log, which is shared
 * by the process and so must be detached at the end.
 */
#include "diagnostics/install_id_store.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <fstream>
#include <set>

#include "log/coded_error.h"
#include "diagnostics/device_id_folder.h"
#include "support/temp_folder.h"
#include "telemetry_fixture.h"

namespace vellumo {
namespace {

// Reads in binary, so that a stray line end would show in a comparison. A file that cannot be
// opened gives an empty string.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(InstallIdStoreTest, NewIdIsAVersion4UuidFromTheBytes) {
  // With all bits set, the digits that are not f are the ones newId forces: the version digit
  // becomes 4 and the top two variant bits become 10, which turns ff into bf. With zeros below,
  // the same two bits turn 00 into 80.
  const auto ones = [](std::span<std::uint8_t> out) { std::fill(out.begin(), out.end(), 0xFF); };
  EXPECT_EQ(InstallIdStore::newId(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  const auto zeros = [](std::span<std::uint8_t> out) { std::fill(out.begin(), out.end(), 0x00); };
  EXPECT_EQ(InstallIdStore::newId(zeros), "00000000-0000-4000-8000-000000000000");
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(InstallIdStore::isValid(InstallIdStore::newId(InstallIdStore::secureRandom())));
}

TEST(InstallIdStoreTest, ValidIdsOnly) {
  // White space around an id is accepted, but upper case is not. The fourth case has version digit
  // 1 in place of 4, the fifth has variant digit 7, which lies outside 8 to b.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"3f2b8c1e-9d4a-4c7b-8e1f-0a2b3c4d5e6f", true},
      {" 3f2b8c1e-9d4a-4c7b-8e1f-0a2b3c4d5e6f\n", true},
      {"3F2B8C1E-9D4A-4C7B-8E1F-0A2B3C4D5E6F", false},
      {"3f2b8c1e-9d4a-1c7b-8e1f-0a2b3c4d5e6f", false},
      {"3f2b8c1e-9d4a-4c7b-7e1f-0a2b3c4d5e6f", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(InstallIdStore::isValid(text), valid) << text;
}

TEST(InstallIdStoreTest, KeepsAValidFileAndReplacesAnInvalidOne) {
  testing::TempFolder temp;
  const auto folder = temp / "ids";
  {
    // Nothing here creates the ids folder, so the store has to. The block ends this store's life,
    // and with it any id it cached, before the file is changed below.
    InstallIdStore store([&] { return folder; });
    const auto id = store.getId();
    EXPECT_TRUE(InstallIdStore::isValid(id));
    EXPECT_EQ(fileText(folder / "telemetry_id"), id);  // no line end
    EXPECT_EQ(store.getId(), id);
  }
  // A valid id with a line end is kept, and is returned without the line end.
  std::ofstream(folder / "telemetry_id") << "3f2b8c1e-9d4a-4c7b-8e1f-0a2b3c4d5e6f\n";
  EXPECT_EQ(InstallIdStore([&] { return folder; }).getId(), "3f2b8c1e-9d4a-4c7b-8e1f-0a2b3c4d5e6f");

  // Upper case makes the stored id invalid. The test asks only that a valid id comes back and that
  // the file now holds exactly that text.
  std::ofstream(folder / "telemetry_id") << "3F2B8C1E-9D4A-4C7B-8E1F-0A2B3C4D5E6F";
  const auto replaced = InstallIdStore([&] { return folder; }).getId();
  EXPECT_TRUE(InstallIdStore::isValid(replaced));
  EXPECT_EQ(fileText(folder / "telemetry_id"), replaced);
}

// Python's uuid module, an implementation of its own, reads each id made by
// the store: version, variant and whether the text is its canonical form.
TEST(InstallIdStoreTest, PythonReadsTheIdsAsCanonicalVersion4Uuids) {
  testing::TempFolder temp;
  InstallIdStore store([&] { return temp.path(); });
  // create() makes a new id even though one exists, so these three must differ. The set at the end
  // of the test checks that.
  std::vector<std::string> ids = {store.getId(), store.create(), store.create()};
  std::ofstream(temp / "telemetry_id") << "not-an-id";
  ids.push_back(InstallIdStore([&] { return temp.path(); }).getId());
  EXPECT_EQ(fileText(temp / "telemetry_id"), ids.back());

  // With -c, sys.argv[0] is "-c" itself, so the ids start at index 1.
  QStringList arguments = {"-c",
                           "import sys, uuid\n"
                           "for text in sys.argv[1:]:\n"
                           "    u = uuid.UUID(text)\n"
                           "    print(u.version, u.variant == uuid.RFC_4122, str(u) == text)\n"};
  std::string expected;
  for (const auto& id : ids) {
    arguments << QString::fromStdString(id);
    expected += "4 True True\n";
  }
  QProcess python;
  python.start("python3", arguments);
  // Also false when python3 cannot be started, so a machine without it fails here with the process
  // error. The limit is one minute.
  ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(python.readAllStandardOutput().toStdString(), expected);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(InstallIdStoreTest, AnUnwritableFolderFailsWithoutCaching) {
  testing::TempFolder temp;
  // A plain file stands where a parent folder is needed. This makes creating the folder fail for
  // the root user too, which permission bits would not.
  std::ofstream(temp / "blocker") << "x";
  InstallIdStore store([&] { return temp / "blocker" / "ids"; });
  EXPECT_THROW(store.getId(), FileSystemError);
  // The second call must fail as well: an id cached by the first would be handed out without ever
  // having been saved.
  EXPECT_THROW(store.getId(), FileSystemError);
}

// A channel whose answer and failure are set by the test. Calls are counted before the failure is
// thrown, so failed ones count too.
class ScriptedChannel final : public SystemChannel {
 public:
  std::string answer;
  bool fail = false;
  int calls = 0;
  std::string deviceIdDirectory() override {
    ++calls;
    if (fail) throw PlatformError("missing_handler", "no handler");
    return answer;
  }
};

TEST(DeviceIdFolderTest, FallsBackToTheSupportFolderAndAsksOnce) {
  testing::TempFolder temp;
  auto log = std::make_shared<testing::RecordingLogSink>();
  DiagnosticLog::attachSink(log);
  auto folders = std::make_shared<AppFolders>(temp.path());
  auto channel = std::make_shared<ScriptedChannel>();

  channel->answer = (temp / "host").string();
  DeviceIdFolder folder(channel, folders);
  EXPECT_EQ(folder.cachedDeviceIdDirectory(), temp / "host");
  EXPECT_EQ(folder.cachedDeviceIdDirectory(), temp / "host");
  EXPECT_EQ(channel->calls, 1);

  channel->answer.clear();
  // Unlike the cached form, deviceIdDirectory asks the channel again, so the changed answer shows
  // at once. An empty answer leads to the support folder without a log entry, while a thrown error
  // leads to the same folder with one entry.
  EXPECT_EQ(folder.deviceIdDirectory(), temp.path());
  EXPECT_TRUE(log->entries().empty());
  channel->fail = true;
  EXPECT_EQ(folder.deviceIdDirectory(), temp.path());
  EXPECT_EQ(log->codes("device_id"), std::vector<std::string>({"error platform:missing_handler"}));

  EXPECT_EQ(LinuxSystemChannel(folders).deviceIdDirectory(), temp.path().string());
  // The sink is global, so without this later tests would go on writing to this one.
  DiagnosticLog::attachSink(nullptr);
}

}  // namespace
}  // namespace vellumo
