// Property values: setValue's rows with their projections, derived uids,
// legacy values, stored "null", search rows and edit marks; re-encoding on
// delete, restore and type changes; values that do not fit their type; and
// the search texts of value hits.
#include <gtest/gtest.h>

#include "model/search_text/search_hit.h"
#include "store/collection_store_fixture.h"
#include "store/engine/derived_uid.h"
#include "store/collections/search_texts.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;
using testing::pageUid;

// Takes the runs as JSON so that a test can compare the stored column with the text it passed in;
// `ordered_json` keeps the keys in written order.
PropertyValue textValue(const std::string& runsJson) { return TextValue{BlockText::fromJson(ordered_json::parse(runsJson))}; }

// Gives each test one collection with two entries and five properties, one each of status,
// multi-select, text, number and date. The helpers write through the repository and read back with
// plain SQL, so the tests check the stored columns and not the repository's own reading of them.
class PropertyValuesTest : public testing::CollectionStoreTest {
 protected:
  void SetUp() override {
    CollectionStoreTest::SetUp();
    insertCollection(books, "Books");
    insertEntry(entry, books, "Dune");
    insertEntry(other, books, "Emma");
    status = addProperty(books, "State", PropertyType::status, {"Open", "Busy", "Closed"});
    tags = addProperty(books, "Tags", PropertyType::multiSelect);
    notes = addProperty(books, "Notes", PropertyType::text);
    pages = addProperty(books, "Pages", PropertyType::number);
    due = addProperty(books, "Due", PropertyType::date);
    write([&](SqlSession& s) {
      // The status options came into being with the property, so their uids have to be read back
      // before a test can use them.
      statusOptions = repository->optionsOf(s, status.uid);
      crime = repository->addOption(s, "Crimé", tags.uid);
      poetry = repository->addOption(s, "Poetry", tags.uid);
      // Poetry is saved as a deleted option: its uid still exists and can be set in a value, but
      // its name must not reach the projections.
      poetry.deletedAt = repository->now();
      repository->saveOption(s, poetry);
    });
  }
  // Leaving out `legacy` passes none, which clears a legacy value the row already holds; a test
  // that wants to keep one must pass it again.
  void set(const std::string& page, const PropertyDef& property, std::optional<PropertyValue> value,
           bool markEdited = true, std::optional<std::string> legacy = std::nullopt) {
    write([=, this](SqlSession& s) { repository->setValue(s, page, property, value, markEdited, legacy); });
  }
  // Joins value, text, number, second number and legacy value with bars. SQL concatenation with
  // NULL gives NULL, hence the '-' for empty columns. With no row the result is empty, which tells
  // a missing row from one whose value is the text "null".
  std::string row(const std::string& page, const PropertyDef& property) {
    return scalar("SELECT value || '|' || coalesce(text_value, '-') || '|' || coalesce(num_value, '-') || '|' || "
                  "coalesce(num_value2, '-') || '|' || coalesce(legacy_value, '-') FROM property_values WHERE "
                  "page_uid = '" + page + "' AND property_uid = '" + property.uid + "'");
  }
  // Finds the value's search row by its ref, "p:<page>:<property>", and reads the indexed words
  // through the shared rowid. It is empty when the value has no search row.
  std::string searchBody(const std::string& page, const PropertyDef& property) {
    return scalar("SELECT w.body FROM search_rows r JOIN search_words w ON w.rowid = r.id WHERE r.ref = 'p:" + page +
                  ":" + property.uid + "' AND r.kind = 'p'");
  }
  std::string editedAt(const std::string& page) { return scalar("SELECT edited_at FROM pages WHERE uid = '" + page + "'"); }

  const std::string books = pageUid(1);
  const std::string entry = pageUid(2);
  const std::string other = pageUid(3);
  PropertyDef status, tags, notes, pages, due;
  std::vector<PropertyOption> statusOptions;
  PropertyOption crime, poetry;
};

TEST_F(PropertyValuesTest, EachKindProjectsOntoItsColumnsAndSearchRow) {
  // A fixed time that differs from the entries' initial edit mark of 1, so the check of
  // `edited_at` below shows that the writes set it.
  clock.setMs(1800000000000);
  set(entry, status, StatusValue{statusOptions[2].uid});
  set(entry, tags, MultiSelectValue({poetry.uid, crime.uid, "unknown"}));
  set(entry, notes, textValue(R"([{"t":"Ünder "},{"p":"x"},{"t":"SEA"}])"));
  set(entry, pages, NumberValue{3});
  set(entry, due, DateValue::absolute(DateText::Instant(std::chrono::days(19787))));  // 2024-03-05

  // The number comes from the option's status group, and the text is its name in lower case.
  EXPECT_EQ(row(entry, status), R"({"o":")" + statusOptions[2].uid + R"("}|closed|2.0|-|-)");
  // The value keeps all three uids in the order given, even the deleted and the unknown one. The
  // text holds only the live option's name, without its accent.
  EXPECT_EQ(row(entry, tags), R"({"o":[")" + poetry.uid + R"(",")" + crime.uid + R"(","unknown"]}|crime|-|-|-)");
  // Case and accents are folded. The run between the two texts adds a space of its own, so "Ünder
  // " and "SEA" end up two spaces apart.
  EXPECT_EQ(row(entry, notes), R"([{"t":"Ünder "},{"p":"x"},{"t":"SEA"}]|under  sea|-|-|-)");
  EXPECT_EQ(row(entry, pages), R"({"n":3.0}|-|3.0|-|-)");
  // A date projects to milliseconds at midnight UTC: 19787 days * 86400000 = 1709596800000.
  EXPECT_EQ(row(entry, due), R"({"s":"2024-03-05"}|-|1709596800000.0|-|-)");

  EXPECT_EQ(searchBody(entry, status), "closed");
  EXPECT_EQ(searchBody(entry, tags), "crime");
  EXPECT_EQ(searchBody(entry, notes), "under  sea");
  EXPECT_EQ(searchBody(entry, pages), "");  // numbers have no search text
  EXPECT_EQ(editedAt(entry), "1800000000000");

  // The row's uid, its outbox entry and a second write all use the id
  // derived from page and property.
  const std::string derived = testing::sha256sumPrefix("vellumo.value." + entry + "." + pages.uid);
  // The derived id is 32 characters long and depends on nothing but the page and property uids, so
  // devices that set the same value agree on it.
  ASSERT_EQ(derived.size(), 32u);
  EXPECT_EQ(DerivedUid::propertyValue(entry, pages.uid), derived);
  EXPECT_EQ(scalar("SELECT uid FROM property_values WHERE property_uid = '" + pages.uid + "'"), derived);
  set(entry, pages, NumberValue{4.5});
  // Both writes, 3 and then 4.5, are reported under the one id, and the second replaces the row
  // instead of adding another.
  EXPECT_EQ(reported("property_value", derived), 2);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM property_values WHERE property_uid = '" + pages.uid + "'"), 1);
  EXPECT_EQ(row(entry, pages), R"({"n":4.5}|-|4.5|-|-)");
}

TEST_F(PropertyValuesTest, ClearingWritesATombstoneOnlyForARowThatExisted) {
  clock.setMs(1800000000000);
  set(entry, notes, std::nullopt);  // nothing stored yet
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM property_values"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sync_tombstones"), 0);
  // The edit mark moves even though there was nothing to clear; it follows `markEdited`, not
  // whether a row changed.
  EXPECT_EQ(editedAt(entry), "1800000000000");

  set(other, notes, textValue(R"([{"t":"kept"}])"), false);
  // Still the mark the entry was inserted with, because this write passed false for `markEdited`.
  EXPECT_EQ(editedAt(other), "1");
  set(other, notes, std::nullopt, false);
  EXPECT_EQ(row(other, notes), "");
  EXPECT_EQ(searchBody(other, notes), "");
  EXPECT_EQ(scalar("SELECT entity || ':' || uid FROM sync_tombstones"),
            "property_value:" + DerivedUid::propertyValue(other, notes.uid));
}

TEST_F(PropertyValuesTest, ALegacyValueAloneKeepsTheRowWithTheNullText) {
  set(entry, notes, textValue(R"([{"t":"findable"}])"));
  set(entry, notes, std::nullopt, true, R"({"n":3.0})");
  // The value column holds the JSON text null, not an SQL NULL, and the projections of "findable"
  // are gone.
  EXPECT_EQ(row(entry, notes), R"(null|-|-|-|{"n":3.0})");
  EXPECT_EQ(searchBody(entry, notes), "");
  // The row lives on for its legacy value, so this clearing is not a deletion that sync has to
  // hear of.
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sync_tombstones"), 0);
  // The legacy value is written exactly as passed: none clears it.
  set(entry, notes, textValue(R"([{"t":"new"}])"), true, R"({"n":3.0})");
  EXPECT_EQ(row(entry, notes), R"([{"t":"new"}]|new|-|-|{"n":3.0})");
  set(entry, notes, textValue(R"([{"t":"new"}])"));
  EXPECT_EQ(row(entry, notes), R"([{"t":"new"}]|new|-|-|-)");
}

TEST_F(PropertyValuesTest, DeletingAPropertyTakesItsSearchRowsAndRestoringBringsThemBackUnedited) {
  set(entry, notes, textValue(R"([{"t":"Alpha"}])"));
  set(other, notes, textValue(R"([{"t":"Beta"}])"));
  const std::string editedBefore = editedAt(entry);
  // Moves the time on, so that an edit mark set by the delete or the restore would differ from the
  // one kept above.
  clock.advance(std::chrono::hours(1));
  awaitTask(schema->setPropertyDeleted(notes.uid, true));
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM search_rows WHERE kind = 'p'"), 0);
  // Only the search rows go with the property. Both values stay stored, and the restore rebuilds
  // the search rows from them.
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM property_values WHERE property_uid = '" + notes.uid + "'"), 2);
  awaitTask(schema->setPropertyDeleted(notes.uid, false));
  EXPECT_EQ(searchBody(entry, notes), "alpha");
  EXPECT_EQ(searchBody(other, notes), "beta");
  EXPECT_EQ(editedAt(entry), editedBefore);
}

TEST_F(PropertyValuesTest, RenamedOptionsReachTheProjectionsWhenValuesAreReencoded) {
  set(entry, status, StatusValue{statusOptions[0].uid});
  // The option is saved first because re-encoding reads its name and group from the store. The
  // stored value names the option by uid and stays the same; only the projections change.
  write([&](SqlSession& s) {
    PropertyOption renamed = statusOptions[0];
    renamed.name = "Waiting";
    renamed.statusGroup = StatusGroup::doing;
    repository->saveOption(s, renamed);
    repository->reencodeValues(s, status);
  });
  // The first option now projects 1.0, the number of the group "doing", so its place in the list
  // does not matter.
  EXPECT_EQ(row(entry, status), R"({"o":")" + statusOptions[0].uid + R"("}|waiting|1.0|-|-)");
  EXPECT_EQ(searchBody(entry, status), "waiting");
}

TEST_F(PropertyValuesTest, ATypeChangeKeepsValuesAsLegacyAndTheyComeBackWithTheType) {
  set(entry, pages, NumberValue{3});
  set(other, pages, NumberValue{7}, true, R"([{"t":"older"}])");
  // The property becomes a text property: the numbers no longer fit.
  const PropertyDef asText = write([&](SqlSession& s) {
    PropertyDef changed = repository->updateProperty(s, pages.copyWith({.type = std::string("text")}));
    // Takes the updated definition, since the values must be read under the new type; with the old
    // one the numbers would still fit.
    repository->reencodeValues(s, changed);
    return changed;
  });
  EXPECT_EQ(row(entry, pages), R"(null|-|-|-|{"n":3.0})");
  // A row that already held a legacy value keeps it; its value becomes none
  // with its projections cleared, like the other one.
  EXPECT_EQ(row(other, pages), R"(null|-|-|-|[{"t":"older"}])");
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sync_tombstones"), 0);
  EXPECT_EQ(log->codes("collections"), (std::vector<std::string>{"warning unreadable_value"}));

  // Back to a number, each kept value that fits again becomes the value.
  write([&](SqlSession& s) {
    const PropertyDef back = repository->updateProperty(s, asText.copyWith({.type = std::string("number")}));
    for (const PropertyValueRecord& record : repository->valuesOfProperty(s, back.uid)) {
      // A row without a legacy value has nothing to bring back and is left untouched.
      if (!record.legacyValue) continue;
      // For the first entry, {"n":3.0} reads as a number again and becomes the value. No legacy
      // value is passed along, so that column is cleared. The text runs of the other entry do not
      // parse as a number and take the other branch.
      if (auto restored = PropertyValue::tryParse(back.type, *record.legacyValue)) {
        repository->setValue(s, record.pageUid, back, restored, false);
      } else {
        // The legacy value has to be passed again, or this write would clear it and the older text
        // would be lost.
        repository->setValue(s, record.pageUid, back, PropertyValue::tryParse(back.type, record.value), false,
                             record.legacyValue);
      }
    }
  });
  EXPECT_EQ(row(entry, pages), R"({"n":3.0}|-|3.0|-|-)");
  EXPECT_EQ(row(other, pages), R"(null|-|-|-|[{"t":"older"}])");
}

TEST_F(PropertyValuesTest, ValuesThatDoNotFitTheirTypeReadAsNoTextAndAreLogged) {
  set(entry, notes, textValue(R"([{"t":"Readable"}])"));
  set(entry, status, StatusValue{statusOptions[1].uid});
  set(other, pages, NumberValue{2});
  // Writes the value column directly, past `setValue`, so the status row still has the text "busy"
  // from before. The resolver must not return that stale text.
  run([&](SqlSession& s) {
    // Another device's shape for a select property, and a legacy-only row.
    s.execute("UPDATE property_values SET value = '{\"n\":5.0}' WHERE property_uid = ?", {status.uid});
    s.execute("UPDATE property_values SET value = 'null', legacy_value = '{\"c\":true}' WHERE property_uid = ?",
              {pages.uid});
  });
  // The last hit names a page that was never inserted; it must simply add no text.
  const std::vector<SearchHit> hits = {{"p:" + entry + ":" + notes.uid, "p", entry},
                                       {"p:" + other + ":" + pages.uid, "p", other},
                                       {"p:" + pageUid(77) + ":x", "p", pageUid(77)}};
  const auto texts = run([hits](SqlSession& s) { return SearchTexts::resolve(s, hits); });
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"p:" + entry + ":" + notes.uid, "readable"}}));
  EXPECT_EQ(log->codes("collections"), (std::vector<std::string>{"warning unreadable_value"}));
}

TEST_F(PropertyValuesTest, SearchTextsResolveEveryValueOfAHitPageDeletedPropertiesIncluded) {
  set(entry, status, StatusValue{statusOptions[1].uid});
  set(entry, tags, MultiSelectValue({crime.uid}));
  set(entry, pages, NumberValue{12});
  // Deleting the property removes its search row but not its value, which the resolver can still
  // read.
  awaitTask(schema->setPropertyDeleted(tags.uid, true));
  const std::vector<SearchHit> hits = {{"p:" + entry + ":" + status.uid, "p", entry}, {"t:" + entry, "t", entry}};
  const auto texts = run([hits](SqlSession& s) { return SearchTexts::resolve(s, hits); });
  // No hit names the tags value, yet it is returned because its page was hit. The number 12 is
  // missing, as numbers have no search text. The title keeps its capital, while value texts come
  // folded.
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"t:" + entry, "Dune"},
                                                       {"p:" + entry + ":" + status.uid, "busy"},
                                                       {"p:" + entry + ":" + tags.uid, "crime"}}));
}

}  // namespace
}  // namespace vellumo
