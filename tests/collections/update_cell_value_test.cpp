// Storing one cell: kinds checked against the property type, legacy values
// kept across writes and clears, relation values as links, and failures
// that write nothing.
#include <gtest/gtest.h>

#include "store/collections/update_cell_value.h"
#include "store/write/page_op_exception.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

// Runs UpdateCellValue on one entry of the books collection and reads the outcome back with plain
// SQL, so the comparison is with the stored text and not with a model object. The database tests
// first add the properties they need, then await one call per write and look at the
// property_values row or the number of relation links. Reading again after a rejected call shows
// that the earlier value is still in place. The table of kinds and types needs no database,
// because matchesType is called without an instance.
class UpdateCellValueTest : public ViewQueryTest {
 protected:
  void SetUp() override {
    ViewQueryTest::SetUp();
    update = std::make_unique<UpdateCellValue>(*repository, *unitOfWork);
    // The base SetUp has already inserted the books collection that this entry goes into.
    insertEntry(entry, books, "Dune");
  }
  // Gives the code of a PageOpException, or an empty string when the call succeeds. Other
  // exceptions pass through and fail the test.
  std::string failureOf(const std::string& propertyUid, std::optional<PropertyValue> value) {
    try {
      awaitTask(update->call(entry, propertyUid, std::move(value)));
    } catch (const PageOpException& failure) {
      return failure.code();
    }
    return "";
  }
  // Joins both columns with a bar and shows SQL NULL as "-". A row that exists therefore yields at
  // least the bar, so an empty string means there is no row.
  std::string row(const PropertyDef& property) {
    return scalar("SELECT coalesce(value, '-') || '|' || coalesce(legacy_value, '-') FROM property_values WHERE "
                  "page_uid = '" + entry + "' AND property_uid = '" + property.uid + "'");
  }
  // Counts over the whole property, not just this entry.
  std::int64_t links(const PropertyDef& property) {
    return count("SELECT count(*) AS n FROM relation_links WHERE property_uid = '" + property.uid + "'");
  }

  const std::string entry = pageUid(11);
  std::unique_ptr<UpdateCellValue> update;
};

TEST(UpdateCellValueKinds, EachTypeTakesExactlyItsOwnKind) {
  // This list and the next are parallel: position k holds the kind that belongs to type k, so a
  // new type must go into both at the same place. The loops check all 81 pairs and expect a match
  // only where t == k.
  const std::vector<PropertyValue> kinds = {
      TextValue{}, NumberValue{1}, SelectValue{"o"}, MultiSelectValue({"o"}), StatusValue{"o"},
      DateValue::today(), CheckboxValue{true}, UrlValue{"u"}, RelationValue{}};
  const std::vector<PropertyType> types = {PropertyType::text, PropertyType::number, PropertyType::select,
                                           PropertyType::multiSelect, PropertyType::status, PropertyType::date,
                                           PropertyType::checkbox, PropertyType::url, PropertyType::relation};
  for (std::size_t t = 0; t < types.size(); ++t) {
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      EXPECT_EQ(UpdateCellValue::matchesType(types[t], kinds[k]), t == k) << types[t].toString() << " " << k;
    }
  }
  // These types take no kind at all, so no cell value can be written to them.
  for (const PropertyType type : {PropertyType::createdTime, PropertyType::editedTime, PropertyType::unsupported}) {
    for (const auto& kind : kinds) EXPECT_FALSE(UpdateCellValue::matchesType(type, kind)) << type.toString();
  }
}

TEST_F(UpdateCellValueTest, WrongKindsAndMissingPropertiesWriteNothing) {
  const auto pages = addProperty(books, "Pages", PropertyType::number);
  const auto created = addProperty(books, "Created", PropertyType::createdTime);
  const auto gone = addProperty(books, "Gone", PropertyType::text);
  write([&](SqlSession& s) { schema->setPropertyDeletedIn(s, gone.uid, true); });
  awaitTask(update->call(entry, pages.uid, NumberValue{7}));
  // The number is stored as a double, hence 7.0 for 7.
  EXPECT_EQ(row(pages), R"({"n":7.0}|-)");

  EXPECT_EQ(failureOf(pages.uid, text("seven")), "type");
  EXPECT_EQ(row(pages), R"({"n":7.0}|-)");
  EXPECT_EQ(failureOf(created.uid, NumberValue{1}), "type");
  EXPECT_EQ(failureOf(created.uid, std::nullopt), "");  // clearing is always allowed
  // A deleted property fails with the same code as a uid that never existed. Clearing skips the
  // type check but still needs a live property.
  EXPECT_EQ(failureOf(gone.uid, text("x")), "missing");
  EXPECT_EQ(failureOf("no-such-property", std::nullopt), "missing");
  EXPECT_EQ(row(gone), "");
}

TEST_F(UpdateCellValueTest, LegacyValuesSurviveWritesAndClears) {
  const auto notes = addProperty(books, "Notes", PropertyType::text);
  const auto other = addProperty(books, "Other", PropertyType::text);
  // The legacy value is planted through the repository, since the call under test accepts only a
  // current value.
  write([&](SqlSession& s) {
    repository->setValue(s, entry, notes, std::nullopt, false, std::string(R"({"n":3.0})"));
  });
  awaitTask(update->call(entry, notes.uid, text("new")));
  EXPECT_EQ(row(notes), R"([{"t":"new"}]|{"n":3.0})");
  awaitTask(update->call(entry, notes.uid, std::nullopt));
  // The row stays because it still carries the legacy value, and the cleared value becomes the
  // JSON text null, not SQL NULL.
  EXPECT_EQ(row(notes), R"(null|{"n":3.0})");

  awaitTask(update->call(entry, other.uid, text("plain")));
  awaitTask(update->call(entry, other.uid, std::nullopt));
  // With no legacy value to keep, clearing removes the row.
  EXPECT_EQ(row(other), "");
}

TEST_F(UpdateCellValueTest, RelationValuesBecomeLinksAndBadTargetsRollBack) {
  const auto author = addProperty(books, "Author", PropertyType::relation, {}, false, people);
  insertEntry(pageUid(12), people, "Cy");
  awaitTask(update->call(entry, author.uid, RelationValue{{LinkedPage{target, "Ann"}, LinkedPage{pageUid(12), "Cy"}}}));
  EXPECT_EQ(links(author), 2);
  // Ann is a valid target, but books is a collection page and not an entry of people. Had the good
  // half been applied, the count would be 1; it stays 2.
  EXPECT_EQ(failureOf(author.uid, RelationValue{{LinkedPage{target, "Ann"}, LinkedPage{books, "Books"}}}),
            "relation_target");
  EXPECT_EQ(links(author), 2);
  awaitTask(update->call(entry, author.uid, std::nullopt));
  EXPECT_EQ(links(author), 0);
}

}  // namespace
}  // namespace vellumo::testing
