/*
 * Tests the checker for translation data, first on the project's own files and then on small
 * made-up folders. The fixture writes a schema and an English file into a "sync" folder, and each
 * test adds or replaces locale files before running the checker. Two checks are covered:
 * checkDataFolder judges the files that exist, while checkTranslationsComplete also reports
 * missing locale files and texts left in English. The last test runs the command line program on
 * the same kind of folder and looks at its output and exit code.
 */
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <QProcess>

#include "l10n/checker/catalogue_checker.h"
#include "support/temp_folder.h"

namespace vellumo::l10n_tooling {
namespace {

namespace fs = std::filesystem;

fs::path sourceDataDir() { return VELLUMO_L10N_DATA_DIR; }

TEST(CatalogueChecker, TheProjectsDataPasses) {
  // Stops at once on a wrong path, so that a clean result can't come from a folder that isn't
  // there.
  ASSERT_TRUE(fs::is_directory(sourceDataDir() / "core"));
  std::vector<Problem> problems = checkDataFolder(sourceDataDir());
  // ADD_FAILURE doesn't end the test, so one run lists all problems.
  for (const Problem& problem : problems) ADD_FAILURE() << problem.describe();
}

TEST(CatalogueChecker, TheProjectsTranslationsAreComplete) {
  for (const Problem& problem : checkTranslationsComplete(sourceDataDir())) ADD_FAILURE() << problem.describe();
}

// An empty entry is a plain text without parameters. "plural" names the parameter that picks the
// form, "ptBrDiffers" makes the key required in pt_BR.json, and "same" means each locale must keep
// the English text.
constexpr const char* kSchema = R"({
  "title": {},
  "deviceSeenOn": {"params": [{"name": "date", "kind": "text"}]},
  "changesToSend": {"params": [{"name": "count", "kind": "int"}], "plural": "count", "ptBrDiffers": true},
  "tooShort": {"params": [{"name": "count", "kind": "int"}], "plural": "count"},
  "platformMac": {"same": true}
})";
constexpr const char* kEnglish = R"({
  "title": "Sync",
  "deviceSeenOn": "Seen on {date}",
  "changesToSend": {"one": "1 change to send", "other": "{count} changes to send"},
  "tooShort": {"other": "Use at least 8 characters."},
  "platformMac": "Mac"
})";

// A locale file from English with keys' values replaced (a key removed
// where its value is empty, added where it is new).
std::string localeWith(std::initializer_list<std::pair<std::string, std::string>> changes) {
  // The ordered variant of the JSON type keeps the keys in the order of the English file.
  auto json = nlohmann::ordered_json::parse(kEnglish);
  for (const auto& [key, value] : changes) {
    // A value is JSON source, not bare text: a text needs its own quotes, as in R"("Sync")". That
    // also keeps the two meanings of empty apart, since R"("")" sets an empty text and "" removes
    // the key.
    if (value.empty()) json.erase(key);
    else json[key] = nlohmann::ordered_json::parse(value);
  }
  return json.dump(2);
}
std::string localeWith(const std::string& key, const std::string& value) { return localeWith({{key, value}}); }

class CheckerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before the first write, because ofstream creates files but no
    // directories.
    fs::create_directories(folder() / "sync");
    write("schema.json", kSchema);
    write("en.json", kEnglish);
  }
  fs::path folder() const { return temp_.path(); }
  void write(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the checker reads it. Binary mode keeps the line ends unchanged.
    std::ofstream(folder() / "sync" / name, std::ios::binary) << content;
  }
  std::vector<Problem> check() { return checkDataFolder(folder()); }

  // GoogleTest builds a new fixture for each test, so files written by one test don't reach the
  // next.
  testing::TempFolder temp_;
};

TEST_F(CheckerFixture, CompleteFilesPass) {
  // German "one" stands for 1 alone and may spell out the digit. Russian and French show {count}
  // in "one" because it covers other numbers too. Japanese and Turkish pass with "other" alone,
  // and pt_BR passes with just the key marked as differing.
  write("de.json", localeWith("changesToSend", R"({"one": "1 Änderung", "other": "{count} Änderungen"})"));
  write("ru.json", localeWith("changesToSend", R"({"one": "{count} изменение", "few": "{count} изменения",
                                                  "many": "{count} изменений", "other": "{count} изменения"})"));
  write("ja.json", localeWith("changesToSend", R"({"other": "{count} 件"})"));
  write("tr.json", localeWith("changesToSend", R"({"other": "{count} değişiklik"})"));
  write("fr.json", localeWith("changesToSend", R"({"one": "{count} modification", "other": "{count} modifications"})"));
  write("pt_BR.json", R"({"changesToSend": {"one": "{count} alteração", "other": "{count} alterações"}})");
  // A text always called with 8 needs neither the count nor every form.
  write("pl.json", localeWith({{"changesToSend", R"({"one": "1 zmiana", "few": "{count} zmiany",
                                                     "many": "{count} zmian", "other": "{count} zmiany"})"},
                               {"tooShort", R"({"many": "Użyj co najmniej 8 znaków.", "other": "8 znaku"})"}}));
  for (const Problem& problem : check()) ADD_FAILURE() << problem.describe();
}

TEST_F(CheckerFixture, AFinishedTranslationHasEveryFileAndNoUnlistedEnglishText) {
  // "Sync" is the German word too, and listed; "Seen on {date}" was left English.
  write("de.json", localeWith("changesToSend", R"({"one": "1 Änderung", "other": "{count} Änderungen"})"));
  // This list lies beside the "sync" folder, not in it, and is keyed by folder, then locale, with
  // the keys allowed to equal the English text.
  std::ofstream(folder() / "same_as_english.json") << R"({"sync": {"de": ["title", "tooShort"]}})";
  const auto problems = checkTranslationsComplete(folder());
  std::map<std::string, int> byRule;
  std::set<std::string> untranslated;
  for (const Problem& problem : problems) {
    // Missing files and untranslated texts arrive in one list, so they are told apart by rule.
    ++byRule[problem.rule];
    if (problem.rule == "translated") untranslated.insert(problem.key);
  }
  EXPECT_EQ(byRule["complete"], 13);  // every locale but en and de
  // deviceSeenOn is English and not listed; tooShort is listed but the same
  // as English, so it passes; platformMac is marked the same everywhere.
  EXPECT_EQ(untranslated, std::set<std::string>{"deviceSeenOn"});

  // Now title has its own German text although the list still allows the English one. tooShort
  // stays listed and stays English, so it is still not reported.
  write("de.json", localeWith({{"changesToSend", R"({"one": "1 Änderung", "other": "{count} Änderungen"})"},
                               {"deviceSeenOn", R"("Gesehen am {date}")"},
                               {"title", R"("Synchronisierung")"}}));
  untranslated.clear();
  for (const Problem& problem : checkTranslationsComplete(folder())) {
    if (problem.rule == "translated") untranslated.insert(problem.key);
  }
  EXPECT_EQ(untranslated, std::set<std::string>{"title"});  // a stale allowance is reported
}

// One broken file and the first problem expected from it. An empty key means that the problem
// concerns the whole file.
struct BrokenCase {
  const char* name;
  const char* file;
  // Owns its text, since localeWith returns a temporary string that a const char* would outlive.
  std::string content;
  const char* key;
  const char* rule;
};

TEST_F(CheckerFixture, EachBrokenRuleIsReportedWithFileKeyAndRule) {
  // Each file breaks one thing in otherwise good data. For example, "few" is never chosen in
  // German, Polish lacks "many", and the NFC case writes e followed by the combining accent U+0301
  // instead of the single character é.
  const BrokenCase cases[] = {
      {"missing key", "de.json", localeWith("title", ""), "title", "every key"},
      {"extra key", "de.json", localeWith("repeat", R"("Sync")"), "repeat", "only schema keys"},
      {"renamed placeholder", "de.json", localeWith("deviceSeenOn", R"("Gesehen am {datum}")"), "deviceSeenOn",
       "placeholders"},
      {"lost placeholder", "de.json", localeWith("deviceSeenOn", R"("Gesehen")"), "deviceSeenOn", "placeholders"},
      {"empty text", "de.json", localeWith("title", R"("")"), "title", "no empty text"},
      {"invalid JSON", "de.json", "{\"title\": \"Sync\",", "", "valid JSON"},
      {"unknown form", "de.json", localeWith("changesToSend", R"({"single": "1", "other": "{count}"})"),
       "changesToSend", "form names"},
      {"no other form", "de.json", localeWith("changesToSend", R"({"one": "{count} Änderung"})"), "changesToSend",
       "form names"},
      {"plain as plural", "de.json", localeWith("title", R"({"other": "Sync"})"), "title", "kind"},
      {"same text changed", "de.json", localeWith("platformMac", R"("Macintosh")"), "platformMac", "same text"},
      {"form never chosen", "de.json",
       localeWith("changesToSend", R"({"one": "1", "few": "{count} x", "other": "{count} y"})"), "changesToSend",
       "known forms"},
      {"needed form missing", "pl.json",
       localeWith("changesToSend", R"({"one": "1 zmiana", "few": "{count} zmiany", "other": "{count} zmiany"})"),
       "changesToSend", "needed forms"},
      // Russian "one" also covers 21, 31, ...
      {"one form without count (ru)", "ru.json",
       localeWith("changesToSend",
                  R"({"one": "1 изменение", "few": "{count} изменения", "many": "{count} изменений", "other": "{count} изменения"})"),
       "changesToSend", "count shown"},
      // French "one" also covers 0.
      {"one form without count (fr)", "fr.json",
       localeWith("changesToSend", R"({"one": "1 modification", "other": "{count} modifications"})"), "changesToSend",
       "count shown"},
      {"not NFC", "de.json", localeWith("title", "\"Synchronise\\u0301\""), "title", "NFC"},
      {"Brazilian key missing", "pt_BR.json", R"({"title": "Sincronização"})", "changesToSend", "every key"},
      {"unknown locale", "zh.json", kEnglish, "", "known locale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.file, c.content);
    std::vector<Problem> problems = check();
    // Removed before the assertions, so the next case starts again from the schema and the English
    // file alone.
    fs::remove(folder() / "sync" / c.file);
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared; a broken file may lead to further ones.
    const Problem& problem = problems.front();
    EXPECT_EQ(problem.file, std::string("sync/") + c.file);
    EXPECT_EQ(problem.key, c.key);
    EXPECT_EQ(problem.rule, c.rule);
    std::string line = problem.describe();
    EXPECT_NE(line.find(std::string("sync/") + c.file), std::string::npos) << line;
    // Searching for an empty key would succeed in any line, so cases about a whole file skip this
    // step.
    if (*c.key) {
      EXPECT_NE(line.find(c.key), std::string::npos) << line;
    }
  }
}

TEST_F(CheckerFixture, TheEnglishFileMustMatchTheSchema) {
  write("en.json", R"({"title": "Sync", "deviceSeenOn": "Seen on {day}",
                      "changesToSend": {"one": "1 change", "other": "{count} changes"},
                      "tooShort": {"other": "Use at least 8 characters."}, "platformMac": "Mac"})");
  std::vector<Problem> problems = check();
  // {day} is unknown and {date} is missing, yet both faults in the one text make a single problem.
  // The other English texts must add none.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "sync/en.json");
  EXPECT_EQ(problems[0].key, "deviceSeenOn");
  EXPECT_EQ(problems[0].rule, "placeholders");
}

TEST_F(CheckerFixture, TheCommandLineProgramReportsAndFails) {
  write("de.json", localeWith("title", ""));
  QProcess program;
  program.start(VELLUMO_CHECKER_PROGRAM, {QString::fromStdString(folder().string())});
  // Also false when the program could not be started, so the output and exit code are read only
  // after a finished run.
  ASSERT_TRUE(program.waitForFinished(30000));
  QString output = QString::fromUtf8(program.readAllStandardOutput());
  // The exit code is 1 when there are problems and 0 when there are none, which lets a build step
  // rely on it.
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(output.contains("sync/de.json: key \"title\": every key")) << output.toStdString();

  // With the broken file gone, the same QProcess is started again, which is allowed because its
  // first run has finished.
  fs::remove(folder() / "sync" / "de.json");
  program.start(VELLUMO_CHECKER_PROGRAM, {QString::fromStdString(folder().string())});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardOutput().toStdString();
}

}  // namespace
}  // namespace vellumo::l10n_tooling
