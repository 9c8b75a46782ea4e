// The manifest's JSON form (key order checked with jq) and the checks of
// its parse, in the order that decides which problem is told.
#include <gtest/gtest.h>

#include <chrono>

#include "backup/backup_exception.h"
#include "backup/backup_manifest.h"
#include "backup_test_tools.h"
#include "support/scoped_time_zone.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using namespace std::chrono;
using testing::TempFolder;

// 64 lower-case hex digits, the length of a SHA-256. Two different ones let a test pair a name
// with the wrong hash.
const std::string kHashA(64, 'a');
const std::string kHashB(64, 'b');

// A manifest that parses without a problem, the base the broken texts are made from. Its sizes are
// 4096 and 10, and its time has whole milliseconds, so it is written with three decimals.
BackupManifest sample() {
  BackupManifest m;
  m.appVersion = "0.2.0+2";
  m.appPlatform = "linux";
  m.schemaVersion = 4;
  m.createdAt = BackupManifest::Time(sys_days(2025y / March / 1) + 9h + 15min + 2s + 123ms);
  m.counts = {3, 1, 2, 40, 1};
  m.database = {"vellumo.sqlite", 4096, kHashA};
  m.attachments = {{"attachments/" + kHashB + ".png", 10, kHashB}};
  return m;
}

// A manifest text with `key` replaced by the raw JSON `value` (or removed
// when `value` is empty).
std::string withFields(const std::vector<std::pair<std::string, std::string>>& fields) {
  auto json = sample().toJson();
  for (const auto& [key, value] : fields) {
    // Empty text is not valid JSON, so it is free to mean removal. An empty string as the value
    // has to be passed as two quote marks.
    if (value.empty()) json.erase(key);
    else json[key] = nlohmann::ordered_json::parse(value);
  }
  return json.dump(2);
}

std::string withField(const std::string& key, const std::string& value) { return withFields({{key, value}}); }

// No value means the text was accepted. Only BackupException is caught, so an error of the JSON
// library that slipped through the parse would fail the test instead of passing as a problem.
std::optional<BackupProblem> problemOf(const std::string& text) {
  try {
    BackupManifest::parse(text);
    return std::nullopt;
  } catch (const BackupException& e) {
    return e.problem();
  }
}

TEST(BackupManifestText, KeysComeInTheFormatsOrderWithTwoSpaceIndent) {
  TempFolder folder;
  const std::string text = sample().toText();
  // The first 31 characters reach to the comma after the format's name, enough to pin the indent,
  // the space after the colon and the first key.
  EXPECT_EQ(text.substr(0, 31), "{\n  \"format\": \"vellumo-backup\",");
  testing::writeBytes(folder / "manifest.json", text);
  // keys_unsorted gives the keys as the file has them, where jq's plain keys would sort them and
  // hide a wrong order. With -c each result takes one line, which makes the expected text below.
  const auto keys = testing::runTool("jq", {"-c", "keys_unsorted, (.counts | keys_unsorted), (.database | keys_unsorted), "
                                               "(.attachments[0] | keys_unsorted), .createdAt",
                                         testing::pathArg(folder / "manifest.json")});
  ASSERT_EQ(keys.exitCode, 0) << keys.out;
  EXPECT_EQ(keys.out,
            "[\"format\",\"formatVersion\",\"appVersion\",\"appPlatform\",\"schemaVersion\",\"createdAt\",\"counts\","
            "\"database\",\"attachments\"]\n"
            "[\"pages\",\"collections\",\"entries\",\"blocks\",\"attachments\"]\n"
            "[\"name\",\"size\",\"sha256\"]\n[\"name\",\"size\",\"sha256\"]\n\"2025-03-01T09:15:02.123Z\"\n");

  BackupManifest withoutPlatform = sample();
  withoutPlatform.appPlatform.reset();
  // An absent platform leaves its key out altogether instead of writing null.
  EXPECT_EQ(withoutPlatform.toJson().count("appPlatform"), 0u);
  EXPECT_EQ(BackupManifest::parse(text), sample());
  // The database's 4096 bytes and the attachment's 10.
  EXPECT_EQ(sample().totalBytes(), 4106);
}

TEST(BackupManifestText, TimesKeepMicrosecondsOnlyWhenThereAreAny) {
  const auto base = BackupManifest::Time(sys_days(2025y / March / 1) + 9h + 15min + 2s);
  EXPECT_EQ(formatManifestTime(base), "2025-03-01T09:15:02.000Z");
  // Six decimals appear as soon as the time isn't a whole number of milliseconds, and 5 µs is
  // padded to 000005 so it can't be read as a larger fraction.
  EXPECT_EQ(formatManifestTime(base + 123456us), "2025-03-01T09:15:02.123456Z");
  EXPECT_EQ(formatManifestTime(base + 5us), "2025-03-01T09:15:02.000005Z");
  EXPECT_EQ(parseManifestTime("2025-03-01T09:15:02.123456Z"), base + 123456us);
  // The offset is subtracted: 11:15 at +02:00 is 09:15 UTC, and 04:15 at -0500 is the same moment.
  // The offset is read with or without its colon.
  EXPECT_EQ(parseManifestTime("2025-03-01T11:15:02+02:00"), base);
  EXPECT_EQ(parseManifestTime("2025-03-01T04:15:02-0500"), base);
  {
    testing::ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(parseManifestTime("2025-03-01T10:15:02"), base);  // local time, an hour ahead in winter
  }
  // Text that has the right shape is still refused when it names no real moment: a 30 February, an
  // hour of 25, an offset of a full day.
  for (const char* bad : {"", "yesterday", "2025-02-30T00:00:00Z", "2025-03-01T25:00:00Z", "2025-03-01T09:15:02+24:00"})
    EXPECT_FALSE(parseManifestTime(bad).has_value()) << bad;
}

// Texts that differ from the valid sample in a few fields, against the problem the parse tells, or
// no value where it accepts them. The limits are tried from both sides, so a comparison that is
// off by one shows.
TEST(BackupManifestParse, EachBrokenFieldGivesItsProblem) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<BackupProblem> expected;
  };
  const auto invalid = BackupProblem::invalid;
  const auto newer = BackupProblem::newerVersion;
  // A list of one attachment. Callers keep two of its three values good, or change name and hash
  // together, so that the refusal comes from the rule being tested.
  auto badAttachment = [&](const std::string& name, std::int64_t size, const std::string& hash) {
    return withField("attachments", nlohmann::ordered_json::array({{{"name", name}, {"size", size}, {"sha256", hash}}}).dump());
  };
  // The file name is the hash itself, which is why an entry whose hash differs from its name is
  // refused.
  const std::string pngB = "attachments/" + kHashB + ".png";
  // The versions are judged before the other fields: format 2 with a broken date and broken counts
  // still reads as newer, so the user is told to update. The largest unsigned 64-bit number must
  // count as newer as well, not wrap round to -1 and read as invalid. Sizes have to be written as
  // integers; 10.0 and 1e1 are refused although both equal 10. Exactly 4 GiB for the database and
  // 100 MiB for an attachment pass, one byte more does not.
  const std::vector<Case> cases = {
      {"malformed JSON", "{\"format\": ", invalid},
      {"not an object", "[1, 2]", invalid},
      {"nested past the reader's depth", std::string(300, '[') + std::string(300, ']'), invalid},
      {"another format", withField("format", "\"zip\""), invalid},
      {"format version as text", withField("formatVersion", "\"1\""), invalid},
      {"schema version with a fraction", withField("schemaVersion", "4.0"), invalid},
      {"newer format with a broken date", withFields({{"formatVersion", "2"}, {"createdAt", "\"soon\""}, {"counts", "7"}}), newer},
      {"newer schema with broken counts", withFields({{"schemaVersion", "5"}, {"counts", "7"}}), newer},
      {"newer schema", withField("schemaVersion", "5"), newer},
      {"huge format version", withField("formatVersion", "18446744073709551615"), newer},
      {"format version 0", withField("formatVersion", "0"), invalid},
      {"schema version 0", withField("schemaVersion", "0"), invalid},
      {"unreadable date", withField("createdAt", "\"March\""), invalid},
      {"missing app version", withField("appVersion", ""), invalid},
      {"database of another name", withField("database", R"({"name":"x.sqlite","size":1,"sha256":")" + kHashA + "\"}"), invalid},
      {"database over 4 GiB", withField("database", R"({"name":"vellumo.sqlite","size":4294967297,"sha256":")" + kHashA + "\"}"), invalid},
      {"database of 4 GiB", withField("database", R"({"name":"vellumo.sqlite","size":4294967296,"sha256":")" + kHashA + "\"}"), std::nullopt},
      {"size written 10.0", withField("database", R"({"name":"vellumo.sqlite","size":10.0,"sha256":")" + kHashA + "\"}"), invalid},
      {"size written 1e1", withField("database", R"({"name":"vellumo.sqlite","size":1e1,"sha256":")" + kHashA + "\"}"), invalid},
      {"negative size", withField("database", R"({"name":"vellumo.sqlite","size":-1,"sha256":")" + kHashA + "\"}"), invalid},
      {"upper-case database hash", withField("database", R"({"name":"vellumo.sqlite","size":1,"sha256":")" + std::string(64, 'A') + "\"}"), invalid},
      {"attachments not a list", withField("attachments", "{}"), invalid},
      {"no attachments", withField("attachments", "[]"), std::nullopt},
      {"attachment hash differs from its name", badAttachment(pngB, 1, kHashA), invalid},
      {"attachment with upper-case hex", badAttachment("attachments/" + std::string(64, 'B'), 1, std::string(64, 'B')), invalid},
      {"attachment extension of 11", badAttachment("attachments/" + kHashB + ".abcdefghijk", 1, kHashB), invalid},
      {"attachment outside the folder", badAttachment(kHashB + ".png", 1, kHashB), invalid},
      {"attachment over 100 MiB", badAttachment(pngB, 104857601, kHashB), invalid},
      {"attachment of 100 MiB", badAttachment(pngB, 104857600, kHashB), std::nullopt},
      {"attachment named twice",
       withField("attachments", nlohmann::ordered_json::array({{{"name", pngB}, {"size", 1}, {"sha256", kHashB}},
                                                               {{"name", pngB}, {"size", 2}, {"sha256", kHashB}}}).dump()),
       invalid},
      {"counts missing", withField("counts", ""), invalid},
      {"negative count", withField("counts", R"({"pages":-1,"collections":0,"entries":0,"blocks":0,"attachments":0})"), invalid},
      {"count missing", withField("counts", R"({"pages":1,"collections":0,"entries":0,"blocks":0})"), invalid},
      {"platform of 33 characters", withField("appPlatform", "\"" + std::string(33, 'x') + "\""), std::nullopt},
      {"platform not text", withField("appPlatform", "7"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(problemOf(c.text), c.expected) << c.what;
}

TEST(BackupManifestParse, AnUnusablePlatformReadsAsAbsent) {
  // One character over the limit of 32, and empty text. Neither makes the backup unusable; the
  // platform is just dropped and the rest of the manifest is read.
  for (const std::string& platform : {std::string(33, 'x'), std::string()}) {
    const auto m = BackupManifest::parse(withField("appPlatform", "\"" + platform + "\""));
    EXPECT_FALSE(m.appPlatform.has_value());
  }
  // 32 characters of two bytes each still count as 32.
  std::string wide;
  // 64 bytes in UTF-8, so a limit counted in bytes would drop this name.
  for (int i = 0; i < 32; ++i) wide += "é";
  EXPECT_EQ(BackupManifest::parse(withField("appPlatform", "\"" + wide + "\"")).appPlatform, wide);
}

}  // namespace
}  // namespace vellumo
