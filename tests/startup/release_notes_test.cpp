// Release notes: validation of the asset, newest first, the language
// lookup, and the asset the application ships.
#include <gtest/gtest.h>

#include "startup/release_notes.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

// Reduces the notes to their version names, so that one comparison checks both which entries were
// kept and their order.
std::vector<std::string> versions(const std::vector<ReleaseNotes>& notes) {
  std::vector<std::string> out;
  for (const ReleaseNotes& release : notes) out.push_back(release.version);
  return out;
}

TEST(ReleaseNotesTest, InvalidEntriesAndLanguagesAreDroppedAndVersionsSortNewestFirst) {
  // Two of the eight entries are usable. The others have an unreadable date, no date, a number as
  // version, only blank items, notes that are a list, or are no object at all. The older usable
  // one comes first here, so the order below must come from sorting.
  const auto notes = LoadReleaseNotes::parse(R"({"versions": [
    {"version": "1.0", "date": "2026-01-02", "notes": {"en": {"items": ["one", "  "]}, "de": {"items": [" ", ""]}}},
    {"version": "1.1", "date": "2026-03-01T10:00:00Z", "notes": {"en": {"items": ["two"]}}},
    {"version": "bad date", "date": "yesterday", "notes": {"en": {"items": ["x"]}}},
    {"version": "no date", "notes": {"en": {"items": ["x"]}}},
    {"version": 3, "date": "2026-01-01", "notes": {"en": {"items": ["x"]}}},
    {"version": "blank", "date": "2026-01-01", "notes": {"en": {"items": ["   "]}}},
    {"version": "no notes", "date": "2026-01-01", "notes": []},
    "not an object"
  ]})");
  EXPECT_EQ(versions(notes), (std::vector<std::string>{"1.1", "1.0"}));
  ASSERT_EQ(notes[1].notes.size(), 1u);  // "de" had only blank items
  EXPECT_EQ(notes[1].notes[0].second, std::vector<std::string>{"one"});

  EXPECT_TRUE(LoadReleaseNotes::parse("[]").empty());
  EXPECT_TRUE(LoadReleaseNotes::parse(R"({"versions": {}})").empty());
  // An item that is not text is handled more strictly than a bad entry: the 5 makes the whole
  // parse throw, although "ok" beside it is valid.
  EXPECT_THROW(LoadReleaseNotes::parse(R"({"versions": [{"version": "1", "date": "2026-01-01",
    "notes": {"en": {"items": ["ok", 5]}}}]})"),
               std::runtime_error);
}

TEST(ReleaseNotesTest, ItemsForALocaleFallBackFromCountryToLanguageToEnglish) {
  // Version 1 has the later date and so becomes `notes[0]`. Version 2 has German only, so there is
  // no English to fall back to.
  const auto notes = LoadReleaseNotes::parse(R"({"versions": [
    {"version": "1", "date": "2026-01-01", "notes": {"en": {"items": ["en"]}, "pt": {"items": ["pt"]},
      "pt_BR": {"items": ["br"]}, "he": {"items": ["he"]}}},
    {"version": "2", "date": "2025-01-01", "notes": {"de": {"items": ["de"]}}}]})");
  struct Case {
    const char* locale;
    const char* version1;
    const char* version2;  // "" when not shown
  };
  // pt_PT has no notes of its own and gets those of pt; fr_FR has neither and gets English. iw is
  // the old code for Hebrew and must find he. de_AT gets English for version 1 but German for
  // version 2.
  for (const Case& c : std::vector<Case>{{"pt_BR", "br", ""}, {"pt_PT", "pt", ""}, {"pt", "pt", ""},
                                          {"fr_FR", "en", ""}, {"iw", "he", ""}, {"de_AT", "en", "de"}}) {
    const Locale locale = Locale::parse(c.locale);
    const auto* first = notes[0].itemsFor(locale);
    ASSERT_NE(first, nullptr) << c.locale;
    EXPECT_EQ(first->front(), c.version1) << c.locale;
    const auto* second = notes[1].itemsFor(locale);
    // A null result means the release has nothing for this locale. It is turned into "" to match
    // the table.
    EXPECT_EQ(second == nullptr ? std::string() : second->front(), c.version2) << c.locale;
  }
}

TEST(ReleaseNotesTest, TheShippedAssetHasNotesInEveryLanguage) {
  const auto notes = LoadReleaseNotes::load(LoadReleaseNotes::readResource);
  ASSERT_FALSE(notes.empty());
  for (const char* language : {"de", "en", "eo", "es", "fi", "fr", "it", "ja", "nl", "pl", "pt", "pt_BR", "ru", "tr",
                               "uk"}) {
    bool found = false;
    // Looks at the newest release only and compares the keys exactly, so a language that would
    // merely fall back to another does not pass. Each needs exactly three items.
    for (const auto& [key, items] : notes.front().notes) found = found || (key == language && items.size() == 3);
    EXPECT_TRUE(found) << language;
  }
}

TEST(ReleaseNotesTest, AMissingOrBrokenAssetIsLoggedAndShowsNothing) {
  testing::LogCapture log;
  // First an asset that cannot be read, then one that is not JSON. Both give an empty list, and
  // each leaves one log entry.
  EXPECT_TRUE(LoadReleaseNotes::load([](const char*) { return std::optional<std::string>(); }).empty());
  EXPECT_TRUE(LoadReleaseNotes::load([](const char*) { return std::optional<std::string>("{not json"); }).empty());
  EXPECT_EQ(log.entries().size(), 2u);
  for (const std::string& entry : log.entries()) EXPECT_EQ(entry.substr(0, 14), "release_notes/");
}

}  // namespace
}  // namespace vellumo
