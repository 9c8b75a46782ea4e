// Schema changes through the collection service on a real database: names,
// configs and options written only where they change, type changes that
// convert, keep and restore values, fixed types, reordering, hiding in
// every view, legacy values, and a large retype that rolls back whole.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "store/collections/collection_service.h"
#include "store/collections/prepared_type_change.h"
#include "store/collections/view_service.h"
#include "store/write/app_failure.h"
#include "store/write/page_op_exception.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

// Runs the service on the database, repository and unit of work of the base fixture. Results are
// mostly read back with plain SQL, so the tests see what is stored and not just what a call
// returned, and sink tells which entities the writes reported.
class CollectionServiceTest : public ViewQueryTest {
 protected:
  // The base must be set up first, since the service is built from its objects. The four entries
  // start without any value, so a test that sets none for an entry finds no row for it.
  void SetUp() override {
    ViewQueryTest::SetUp();
    service = std::make_unique<CollectionService>(*db, *repository, *unitOfWork);
    for (int i = 0; i < 4; ++i) insertEntry(entry(i), books, "Entry " + std::to_string(i));
  }

  // The small entries take page numbers from 100; tests that make thousands of pages number them
  // from 1000, so the two ranges do not meet.
  static std::string entry(int i) { return pageUid(100 + i); }

  // Name, type and config are taken from the definition passed in, but the options are read from
  // the database. After a save that changed the property, pass stored(property); an older copy
  // would put the old name or type back into the draft.
  PropertyDraft draftOf(const PropertyDef& property) {
    PropertyDraft draft{property.uid, property.name, property.propertyType(), property.config, {}};
    for (const PropertyOption& option : options(property)) {
      // Options marked deleted are left out, so an index into draft.options counts live options
      // only.
      if (!option.deletedAt) draft.options.push_back({option.uid, option.name, option.color, option.statusGroup});
    }
    return draft;
  }
  // The property must exist, because the result is dereferenced unchecked. One that is marked
  // deleted is still found, which the deletion test relies on.
  PropertyDef stored(const PropertyDef& property) {
    return *run([=, this](SqlSession& s) { return repository->propertyByUid(s, property.uid); });
  }
  // The row of entry i as "value|legacy" ("-" for NULL), or "" without one.
  std::string row(const PropertyDef& property, int i) {
    // A value without a form in the current type is stored as the JSON text null, not as SQL NULL,
    // hence results such as null|[{"t":"abc"}]. An SQL NULL in the value column would turn the
    // whole concatenation into NULL.
    return scalar("SELECT value || '|' || coalesce(legacy_value, '-') FROM property_values WHERE page_uid = '" +
                  entry(i) + "' AND property_uid = '" + property.uid + "'");
  }
  std::string projected(const PropertyDef& property, int i) {
    // Reads the text kept beside the value, which is folded: an option named Navy appears as navy.
    // The "-" means a row whose text is NULL, while a missing row gives an empty string.
    return scalar("SELECT coalesce(text_value, '-') FROM property_values WHERE page_uid = '" + entry(i) + "' AND property_uid = '" +
                  property.uid + "'");
  }
  // Adds up the uids reported for the entity since sink was last cleared. It counts uids and not
  // reports, so one report of two values gives 2, and a uid reported twice would count twice.
  int reports(const std::string& entity) {
    int n = 0;
    for (const auto& [e, uids] : sink.reports()) n += e == entity ? static_cast<int>(uids.size()) : 0;
    return n;
  }
  // Awaits the task and returns the code of the AppFailure it threw, or an empty string when it
  // succeeded. An exception of another type passes through and fails the test.
  template <typename Task>
  std::string failureOf(Task task) {
    try {
      awaitTask(std::move(task));
    } catch (const AppFailure& failure) {
      return failure.code();
    }
    return "";
  }
  // Matches the stored name exactly and skips deleted options. An empty result means there is no
  // live option of that name, so check for it before building an expectation from the uid.
  std::string optionUid(const PropertyDef& property, const std::string& name) {
    for (const PropertyOption& option : options(property)) {
      if (option.name == name && !option.deletedAt) return option.uid;
    }
    return "";
  }

  std::unique_ptr<CollectionService> service;
};

TEST_F(CollectionServiceTest, RenamingWritesOnlyThePropertyAndKeepsTheNameAsTyped) {
  const PropertyDef notes = addProperty(books, "Notes", PropertyType::text);
  set(entry(0), notes, text("hello"));
  // Adding the property and setting the value were reported too; without this the counts below
  // would include them.
  sink.clear();
  PropertyDraft draft = draftOf(notes);
  draft.name = " Remarks ";
  const PropertyDef saved = awaitTask(service->saveProperty(draft));
  EXPECT_EQ(saved.name, " Remarks ");
  EXPECT_EQ(stored(notes).name, " Remarks ");
  EXPECT_EQ(reports("property"), 1);
  EXPECT_EQ(reports("property_value"), 0);

  // Nothing changed: nothing written; a config whose keys only moved is
  // the same config.
  sink.clear();
  // The property was added without a config of its own, so an empty object is no change, and the
  // draft's name already equals the stored one.
  draft.config = ordered_json::object();
  awaitTask(service->saveProperty(draft));
  const PropertyDef number = addProperty(books, "Price", PropertyType::number);
  write([&](SqlSession& s) {
    repository->updateProperty(s, number.copyWith({.config = ordered_json{{"format", "currency"}, {"decimals", 2}}}));
  });
  sink.clear();
  PropertyDraft moved = draftOf(stored(number));
  // ordered_json keeps the order of its keys and compares with it, so these two configs are
  // unequal to a plain comparison. The save must treat them as equal, or opening and saving a
  // dialog could write without a change.
  moved.config = ordered_json{{"decimals", 2}, {"format", "currency"}};
  awaitTask(service->saveProperty(moved));
  EXPECT_EQ(reports("property"), 0);
}

// Follows one select property through several saves. After each save the reports show how much was
// written, and the projections show whether the values followed their options.
TEST_F(CollectionServiceTest, OptionEditsWriteWhatChangedAndReprojectOnlyForNamesAndGroups) {
  const PropertyDef colour = addProperty(books, "Colour", PropertyType::select);
  const PropertyOption red = addOption(colour, "Red");
  const PropertyOption blue = addOption(colour, "Blue");
  const PropertyOption gone = addOption(colour, "Gone", true);
  set(entry(0), colour, SelectValue{red.uid});
  set(entry(1), colour, SelectValue{blue.uid});

  // A colour alone: that option, no value.
  sink.clear();
  PropertyDraft draft = draftOf(colour);
  draft.options[0].color = "red";
  awaitTask(service->saveProperty(draft));
  EXPECT_EQ(reports("property_option"), 1);
  EXPECT_EQ(reports("property_value"), 0);

  // A new name reaches the values' projections; a blank name keeps the
  // stored one; a new option with a blank name is not made; removing an
  // option already deleted writes nothing for it.
  sink.clear();
  draft = draftOf(colour);
  // Option names are trimmed, unlike the property name in the test above: "  Navy " is stored as
  // Navy and " Green " as Green.
  draft.options[1].name = "  Navy ";
  draft.options[0].name = "   ";
  draft.options.push_back({std::nullopt, "  ", std::nullopt, std::nullopt});
  draft.options.push_back({std::nullopt, " Green ", "green", std::nullopt});
  draft.options.push_back({gone.uid, "Gone", std::nullopt, std::nullopt, true});
  awaitTask(service->saveProperty(draft));
  EXPECT_EQ(projected(colour, 1), "navy");  // projections hold folded names
  EXPECT_EQ(projected(colour, 0), "red");
  // Only Blue got a new name, yet the values of both entries are reported, because the rename
  // rewrites the values of the whole property.
  EXPECT_EQ(reports("property_value"), 2);
  std::vector<std::string> names;
  for (const PropertyOption& option : options(colour)) names.push_back(option.name + (option.deletedAt ? "-" : ""));
  // The deleted option keeps its place in the full list, and the new one is placed after it.
  EXPECT_EQ(names, (std::vector<std::string>{"Red", "Navy", "Gone-", "Green"}));

  // Removing an option marks it deleted; moving one gives the kept options
  // new sort keys in the order wanted.
  draft = draftOf(colour);
  std::swap(draft.options[0], draft.options[2]);  // Green, Navy, Red
  // After the swap index 1 is still Navy, the option entry 1 points to.
  draft.options[1].removed = true;
  awaitTask(service->saveProperty(draft));
  names.clear();
  for (const PropertyOption& option : options(colour)) {
    if (!option.deletedAt) names.push_back(option.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Green", "Red"}));
  // Entry 1 still has its row, but a deleted option gives no text, so the projection is NULL and
  // not the former name.
  EXPECT_EQ(projected(colour, 1), "-");
}

// Moving Open from its group to done must leave the other options in theirs. Waiting is drafted
// without a group and must still be given one, because the loop below dereferences the group of
// each option.
TEST_F(CollectionServiceTest, StatusGroupsMoveAndNewStatusOptionsStartAsToDo) {
  const PropertyDef status = addProperty(books, "Stage", PropertyType::status, {"Open", "Busy", "Closed"});
  set(entry(0), status, StatusValue{optionUid(status, "Open")});
  PropertyDraft draft = draftOf(status);
  draft.options[0].statusGroup = StatusGroup::done;
  draft.options.push_back({std::nullopt, "Waiting", std::nullopt, std::nullopt});
  awaitTask(service->saveProperty(draft));
  std::map<std::string, std::string> groups;
  for (const PropertyOption& option : options(status)) groups[option.name] = std::string(option.statusGroup->key());
  EXPECT_EQ(groups, (std::map<std::string, std::string>{
                        {"Open", "done"}, {"Busy", "doing"}, {"Closed", "done"}, {"Waiting", "todo"}}));
  // The group is projected as the value's number.
  EXPECT_EQ(scalar("SELECT num_value FROM property_values WHERE property_uid = '" + status.uid + "'"), "2.0");
}

// Folding ignores case, accents and outer spaces, so "Red", "red " and "RÉD" meet in one new
// option, which keeps the spelling Red. "BLUE" finds the live option blue, so the change adds one
// option and not two or four.
TEST_F(CollectionServiceTest, TextsBecomeOptionsFoldedAlikeReusingLiveOnes) {
  const PropertyDef tags = addProperty(books, "Tags", PropertyType::text);
  const PropertyOption blue = addOption(tags, "blue");
  set(entry(0), tags, text("Red"));
  set(entry(1), tags, text("red "));
  set(entry(2), tags, text("RÉD"));
  set(entry(3), tags, text("BLUE"));
  EXPECT_EQ(awaitTask(service->countLostValues(PropertyType::select, tags.uid)), 0);
  // Counting the lost values works the conversion out without writing: the option for Red does not
  // exist yet.
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_options WHERE property_uid = '" + tags.uid + "'"), 1);

  PropertyDraft draft = draftOf(tags);
  draft.type = PropertyType::select;
  const PropertyDef saved = awaitTask(service->saveProperty(draft));
  EXPECT_EQ(saved.type, "select");
  const std::string red = optionUid(tags, "Red");
  ASSERT_FALSE(red.empty());
  EXPECT_EQ(options(tags).size(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(row(tags, i), "{\"o\":\"" + red + "\"}|-");
  EXPECT_EQ(row(tags, 3), "{\"o\":\"" + blue.uid + "\"}|-");
  EXPECT_EQ(projected(tags, 2), "red");
}

// Follows one value that converts and one that does not from text to number and back. "1 234,5" is
// read as 1234.5, with the space as grouping and the comma as decimal sign, while "abc" has no
// number and is set aside as the legacy value.
TEST_F(CollectionServiceTest, ValuesWithoutAFormAreKeptAndComeBackWithTheType) {
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::text);
  set(entry(0), amount, text("1 234,5"));
  set(entry(1), amount, text("abc"));
  EXPECT_EQ(awaitTask(service->countLostValues(PropertyType::number, amount.uid)), 1);
  EXPECT_EQ(awaitTask(service->countLostValues(PropertyType::text, amount.uid)), 0);
  // An unknown property has nothing to lose, so the count is 0 here, whereas changing the type of
  // an unknown property fails.
  EXPECT_EQ(awaitTask(service->countLostValues(PropertyType::number, "nope")), 0);

  awaitTask(service->changeType(amount.uid, PropertyType::number, ordered_json{{"format", "integer"}}));
  EXPECT_EQ(stored(amount).config, (ordered_json{{"format", "integer"}}));
  EXPECT_EQ(row(amount, 0), "{\"n\":1234.5}|-");
  EXPECT_EQ(row(amount, 1), "null|[{\"t\":\"abc\"}]");
  EXPECT_EQ(awaitTask(service->countLegacyValues(amount.uid)), 1);

  // An edit keeps the legacy value; the change back restores it and keeps
  // the value it displaces.
  const PropertyDef asNumber = stored(amount);
  // The legacy value is handed in again together with the new number; that is how this edit
  // carries it along.
  write([&](SqlSession& s) {
    repository->setValue(s, entry(1), asNumber, NumberValue{5}, true, std::string("[{\"t\":\"abc\"}]"));
  });
  awaitTask(service->changeType(amount.uid, PropertyType::text, ordered_json::object()));
  // This value converted without loss, so no original was kept and the text is written anew from
  // the number. It comes back as 1234.5 and not as the "1 234,5" first typed.
  EXPECT_EQ(row(amount, 0), "[{\"t\":\"1234.5\"}]|-");
  // The two have changed places: the old text is the value again, and the 5 entered meanwhile is
  // now the legacy value.
  EXPECT_EQ(row(amount, 1), "[{\"t\":\"abc\"}]|{\"n\":5.0}");
}

// Both types store a value as {"o": uid}, yet it is not carried across: both values count as lost
// and wait as legacy values. Changing back restores them, and since each displaced only null, no
// legacy value remains.
TEST_F(CollectionServiceTest, SelectAndStatusKeepEachOthersValuesOnlyAsLegacyValues) {
  const PropertyDef colour = addProperty(books, "Colour", PropertyType::select);
  const PropertyOption red = addOption(colour, "Red");
  set(entry(0), colour, SelectValue{red.uid});
  set(entry(1), colour, SelectValue{red.uid});
  EXPECT_EQ(awaitTask(service->countLostValues(PropertyType::status, colour.uid)), 2);
  awaitTask(service->changeType(colour.uid, PropertyType::status, ordered_json::object()));
  EXPECT_EQ(row(colour, 0), "null|{\"o\":\"" + red.uid + "\"}");
  // The option itself stays with the property through the change, so the restored values find it
  // under the same uid.
  EXPECT_EQ(options(colour).size(), 1u);
  awaitTask(service->changeType(colour.uid, PropertyType::select, ordered_json::object()));
  EXPECT_EQ(row(colour, 0), "{\"o\":\"" + red.uid + "\"}|-");
  EXPECT_EQ(row(colour, 1), "{\"o\":\"" + red.uid + "\"}|-");
  EXPECT_EQ(awaitTask(service->countLegacyValues(colour.uid)), 0);
}

TEST_F(CollectionServiceTest, FixedTypesAndMissingPropertiesFailAndWriteNothing) {
  const PropertyDef notes = addProperty(books, "Notes", PropertyType::text);
  const PropertyDef created = addProperty(books, "Created", PropertyType::createdTime);
  const PropertyDef link = addProperty(books, "People", PropertyType::relation, {}, false, people);
  // The first four pairs have a target that text cannot change to; the last two start from a type
  // that cannot be left.
  for (const auto& [from, to] : std::vector<std::pair<PropertyDef, PropertyType>>{
           {notes, PropertyType::relation}, {notes, PropertyType::createdTime}, {notes, PropertyType::editedTime},
           {notes, PropertyType::unsupported}, {created, PropertyType::text}, {link, PropertyType::text}}) {
    SCOPED_TRACE(from.name + " to " + to.toString());
    EXPECT_EQ(failureOf(service->countLostValues(to, from.uid)), PageOpException::kTypeFixed);
    // The rename of the same save rolls back with it.
    PropertyDraft draft = draftOf(from);
    // The rename alone would succeed. Saved together with a refused type, it must be undone as
    // well, which the comparison with the stored name checks.
    draft.name = "Renamed";
    draft.type = to;
    EXPECT_EQ(failureOf(service->saveProperty(draft)), PageOpException::kTypeFixed);
    EXPECT_EQ(stored(from).name, from.name);
    EXPECT_EQ(stored(from).type, from.type);
  }
  PropertyDraft missing = draftOf(notes);
  missing.uid = "nope";
  EXPECT_EQ(failureOf(service->saveProperty(missing)), PageOpException::kMissing);
  EXPECT_EQ(failureOf(service->changeType("nope", PropertyType::number, {})), PageOpException::kMissing);
  EXPECT_EQ(failureOf(service->hideEverywhere("nope")), PageOpException::kMissing);
  EXPECT_EQ(failureOf(service->deleteProperty("nope")), PageOpException::kMissing);
}

// Two orders are at work: the properties are reordered before the views are made, so a new table
// view lists its columns as C, A, B. The uid "nope" belongs to no property and is ignored, and B,
// which was not named, follows the named ones.
TEST_F(CollectionServiceTest, ReorderingPutsTheNamedFirstAndHidingWritesOnlyViewsThatShowedIt) {
  const PropertyDef a = addProperty(books, "A", PropertyType::text);
  const PropertyDef b = addProperty(books, "B", PropertyType::text);
  const PropertyDef c = addProperty(books, "C", PropertyType::text);
  awaitTask(service->reorderProperties(books, {c.uid, "nope", a.uid}));
  std::vector<std::string> order;
  for (const PropertyDef& p : run([=, this](SqlSession& s) { return repository->propertiesOf(s, books); })) {
    order.push_back(p.name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B"}));

  const ViewService views(*repository, *unitOfWork);
  const CollectionView shown = awaitTask(views.createView(books, "Shown", ViewType::table));
  CollectionView hidden = awaitTask(views.createView(books, "Hidden", ViewType::table));
  // Here B is already hidden and has a width. The view must stay unwritten, so the width of 120 is
  // still there at the end.
  hidden.config.columns = {{b.uid, false, 120.0}};
  awaitTask(views.saveView(hidden));
  CollectionView bare = awaitTask(views.createView(books, "Bare", ViewType::list));
  // A view without a column for B counts as showing it, so hiding has to add an explicit hidden
  // column. That makes this view the second of the two reports below.
  bare.config.columns.clear();
  awaitTask(views.saveView(bare));
  sink.clear();
  awaitTask(service->hideEverywhere(b.uid));
  EXPECT_EQ(reports("view"), 2);
  const auto columnsOf = [&](const CollectionView& view) {
    return run([=, this](SqlSession& s) { return repository->viewByUid(s, view.uid)->config.columns; });
  };
  EXPECT_EQ(columnsOf(shown), (std::vector<ViewColumn>{
                                 {c.uid, true, std::nullopt}, {a.uid, true, std::nullopt}, {b.uid, false, std::nullopt}}));
  EXPECT_EQ(columnsOf(bare), (std::vector<ViewColumn>{{b.uid, false, std::nullopt}}));
  EXPECT_EQ(columnsOf(hidden), (std::vector<ViewColumn>{{b.uid, false, 120.0}}));
  sink.clear();
  // Hiding again finds B hidden in each view and writes none of them.
  awaitTask(service->hideEverywhere(b.uid));
  EXPECT_EQ(reports("view"), 0);
}

// Deleting marks the property and takes its values out of search, but leaves the value rows alone.
// Restoring can therefore build the same number of search rows again and show the old text.
TEST_F(CollectionServiceTest, DeletingAndRestoringTakeTheValuesOutOfSearchAndBack) {
  const PropertyDef notes = addProperty(books, "Notes", PropertyType::text);
  set(entry(0), notes, text("zebra"));
  const auto searchRows = [&] {
    // A value's search ref contains the uid of its property, so the pattern finds the rows of this
    // property alone.
    return count("SELECT count(*) AS n FROM search_rows WHERE ref LIKE '%" + notes.uid + "%'");
  };
  const std::int64_t before = searchRows();
  awaitTask(service->deleteProperty(notes.uid));
  EXPECT_TRUE(stored(notes).deletedAt.has_value());
  EXPECT_LT(searchRows(), before);
  awaitTask(service->restoreProperty(notes.uid));
  EXPECT_FALSE(stored(notes).deletedAt.has_value());
  EXPECT_EQ(searchRows(), before);
  EXPECT_EQ(row(notes, 0), "[{\"t\":\"zebra\"}]|-");
}

// The three entries cover the three outcomes: a row with nothing but a legacy value is deleted, a
// row with both keeps its value and is stamped anew, and an ordinary row is not touched.
TEST_F(CollectionServiceTest, DiscardingLegacyValuesDropsEmptyRowsAndRestampsTheOthers) {
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::number);
  const std::string kept = "[{\"t\":\"old\"}]";
  write([&](SqlSession& s) {
    repository->setValue(s, entry(0), amount, std::nullopt, false, kept);         // only a legacy value
    repository->setValue(s, entry(1), amount, NumberValue{4}, false, kept);       // a value and a legacy value
    repository->setValue(s, entry(2), amount, NumberValue{7}, false, std::nullopt);  // an ordinary value
  });
  // Entry 0 also keeps a legacy value under a second property, which shows that the discard stays
  // within the property it was given.
  const PropertyDef other = addProperty(books, "Other", PropertyType::number);
  write([&](SqlSession& s) { repository->setValue(s, entry(0), other, std::nullopt, false, kept); });
  EXPECT_EQ(awaitTask(service->countLegacyValues(amount.uid)), 2);
  const auto column = [&](const char* name, int i) {
    return scalar(std::string("SELECT ") + name + " FROM property_values WHERE page_uid = '" + entry(i) +
                  "' AND property_uid = '" + amount.uid + "'");
  };
  const std::string hlc1 = column("hlc", 1);
  const std::string hlc2 = column("hlc", 2);
  const std::string updated1 = column("updated_at", 1);
  // The clock moves on so that a rewritten updated_at would differ from the one noted above. Only
  // hlc may change when a legacy value is dropped.
  clock.advance(std::chrono::seconds(5));
  sink.clear();
  awaitTask(service->discardLegacyValues(amount.uid));
  EXPECT_EQ(row(amount, 0), "");
  EXPECT_EQ(row(amount, 1), "{\"n\":4.0}|-");
  EXPECT_NE(column("hlc", 1), hlc1);
  EXPECT_EQ(column("updated_at", 1), updated1);
  EXPECT_EQ(column("hlc", 2), hlc2);
  // The deleted row of entry 0 leaves one tombstone; the row that was merely stamped anew leaves
  // none.
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_tombstones WHERE entity = 'property_value'"), 1);
  EXPECT_EQ(reports("property_value"), 2);  // the restamped row, and the deletion
  EXPECT_EQ(awaitTask(service->countLegacyValues(other.uid)), 1);

  // A second discard finds nothing; a change back restores nothing.
  sink.clear();
  awaitTask(service->discardLegacyValues(amount.uid));
  EXPECT_TRUE(sink.reports().empty());
  awaitTask(service->changeType(amount.uid, PropertyType::text, ordered_json::object()));
  // With the kept text gone, the 4 is converted like an ordinary number. Had the legacy value
  // survived, "old" would have come back here.
  EXPECT_EQ(row(amount, 1), "[{\"t\":\"4\"}]|-");
}

// Kept values come back to their own rows, on the dialog's path as on the
// plain one, when the rows of another property that keep legacy values of
// their own lie between them; and the legacy statements read the rows that
// keep one from their index instead of every row of the property.
TEST_F(CollectionServiceTest, LegacyValuesComeBackToTheirOwnRowsAmongOtherPropertiesRows) {
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::text);
  const PropertyDef other = addProperty(books, "Other", PropertyType::number);
  const std::string otherKept = "[{\"t\":\"other\"}]";
  write([&](SqlSession& s) {
    const std::vector<std::string> texts = {"12", "abc", "x", "7"};
    // Each entry gets its two rows one after the other, so rows of the other property, each with a
    // legacy value, lie between the rows of this one.
    for (int i = 0; i < 4; ++i) {
      repository->setValue(s, entry(i), amount, text(texts[static_cast<std::size_t>(i)]));
      repository->setValue(s, entry(i), other, NumberValue{double(i)}, false, otherKept);
    }
  });
  awaitTask(service->changeType(amount.uid, PropertyType::number, ordered_json::object()));
  const PropertyDef asNumber = stored(amount);
  write([&](SqlSession& s) {
    repository->setValue(s, entry(3), asNumber, NumberValue{7}, false, std::string("[{\"t\":\"seven\"}]"));
  });
  // "abc" and "x" were set aside by the type change, and entry 3 was given a legacy value by hand
  // just above.
  EXPECT_EQ(awaitTask(service->countLegacyValues(amount.uid)), 3);

  const CollectionService::TypeChangePreview preview = awaitTask(service->previewTypeChange(PropertyType::text, amount.uid));
  EXPECT_EQ(preview.lostCount, 0);
  PropertyDraft back = draftOf(asNumber);
  back.type = PropertyType::text;
  // Entries 1 and 2 had only null to displace. At entry 3 the returning "seven" displaces the 7,
  // which becomes the one legacy value left.
  EXPECT_EQ(awaitTask(service->saveDraft(back, preview.prepared)).legacyCount, 1);
  EXPECT_TRUE(preview.prepared->used);
  const std::vector<std::string> want = {"[{\"t\":\"12\"}]|-", "[{\"t\":\"abc\"}]|-", "[{\"t\":\"x\"}]|-",
                                         "[{\"t\":\"seven\"}]|{\"n\":7.0}"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(row(amount, i), want[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(row(other, i), "{\"n\":" + std::to_string(i) + ".0}|" + otherKept) << i;
  }
  EXPECT_EQ(awaitTask(service->countLegacyValues(other.uid)), 4);

  for (const std::string statement :
       {"SELECT COUNT(*) AS c FROM property_values WHERE property_uid = ? AND legacy_value IS NOT NULL",
        "SELECT uid, value FROM property_values WHERE property_uid = ? AND legacy_value IS NOT NULL"}) {
    // The fourth column of EXPLAIN QUERY PLAN holds the description of a step. There must be
    // exactly one step, a search of values_legacy by property; a full scan or another index fails
    // the check.
    const SqlRows plan = run([&](SqlSession& s) { return s.select("EXPLAIN QUERY PLAN " + statement, {amount.uid}); });
    ASSERT_EQ(plan.size(), 1U) << statement;
    EXPECT_NE(sqlToText(plan.front().at(3)).find("USING INDEX values_legacy (property_uid=?)"), std::string::npos)
        << statement;
  }
}

// A retype touches every value of the property in one transaction: a
// write that fails late leaves everything as it was, options, outbox and
// search included.
TEST_F(CollectionServiceTest, ARetypeOfFiftyThousandValuesRollsBackWholeOnAFailure) {
  constexpr int kValues = 50000;
  const PropertyDef tags = addProperty(books, "Tags", PropertyType::text);
  // The pages are inserted in one SQL batch, with just the columns the values need, as they are
  // only the ground for the values that follow.
  run([&](SqlSession& s) {
    std::vector<SqlArgs> pages;
    for (int i = 0; i < kValues; ++i) {
      pages.push_back({pageUid(1000 + i), books, books, "E" + std::to_string(i), std::string("a0")});
    }
    s.executeBatch("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, "
                   "updated_at, edited_at, hlc) VALUES (?, ?, ?, 'page', ?, ?, 1, 1, 1, 'page-hlc')",
                   pages);
  });
  write([&](SqlSession& s) {
    std::vector<CollectionRepository::ValueWrite> writes;
    // The texts repeat every 20 entries, so the change to select has to make 20 options for 50,000
    // values.
    for (int i = 0; i < kValues; ++i) writes.push_back({pageUid(1000 + i), text("tag " + std::to_string(i % 20)), {}});
    repository->setValues(s, tags, writes);
  });
  // Reduces the store to one string, so that two states can be compared without reading every row
  // twice. Lengths and the largest value show rewritten values, the smallest and largest hlc show
  // new stamps, and the counts cover options, outbox and search rows.
  const auto snapshot = [&] {
    return scalar("SELECT count(*) || ':' || sum(length(value)) || ':' || total(length(hlc)) || ':' || "
                  "(SELECT count(*) FROM property_options) || ':' || (SELECT count(*) FROM sync_outbox) || ':' || "
                  "(SELECT count(*) FROM search_rows) || ':' || (SELECT type FROM properties WHERE uid = '" +
                  tags.uid + "') || ':' || max(value) || min(hlc) || max(hlc) FROM property_values");
  };
  const std::string before = snapshot();
  run([&](SqlSession& s) {
    // The trigger aborts the update of the seventh page from the end, so a retype that goes
    // through the pages in order has rewritten nearly all of them by then and has that much to
    // roll back.
    s.execute("CREATE TRIGGER fail_late BEFORE UPDATE ON property_values WHEN NEW.page_uid = '" +
              pageUid(1000 + kValues - 7) + "' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
  });
  EXPECT_EQ(failureOf(service->changeType(tags.uid, PropertyType::select, ordered_json::object())), "write");
  EXPECT_EQ(snapshot(), before);

  run([&](SqlSession& s) { s.execute("DROP TRIGGER fail_late"); });
  // The same change now goes through, which shows that only the trigger stopped it and that the
  // rollback left nothing in its way.
  awaitTask(service->changeType(tags.uid, PropertyType::select, ordered_json::object()));
  EXPECT_EQ(options(tags).size(), 20u);
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_values WHERE property_uid = '" + tags.uid +
                  "' AND json_extract(value, '$.o') IN (SELECT uid FROM property_options)"),
            kValues);
  EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
}

// The dialog's save converts from the plan its lost-value count worked
// out, but only while nothing was written since: each write in between,
// through this connection or another, or the save's own option edits, makes
// it read the values again, and the result is what a fresh save gives.
TEST_F(CollectionServiceTest, ASaveReusesThePreviewedRetypeOnlyWhileNothingWasWrittenSince) {
  // One thing that can happen between preview and save. The between function may write to the
  // store or alter the draft, and reused says whether the plan must still hold afterwards. The
  // texts are what the change must give either way; an empty one means the entry has no row.
  struct Case {
    const char* name;
    std::function<void(const PropertyDef&, PropertyDraft&)> between;
    bool reused;
    std::vector<std::string> texts;  // entries 0-3 after the change to text
  };
  const std::vector<Case> cases = {
      {"nothing in between", [](const PropertyDef&, PropertyDraft&) {}, true, {"Red", "Blue", "Red", ""}},
      {"a rename in the same save", [](const PropertyDef&, PropertyDraft& d) { d.name = "Hue"; }, true,
       {"Red", "Blue", "Red", ""}},
      {"a value changed in between",
       [&](const PropertyDef& p, PropertyDraft&) { set(entry(3), p, SelectValue{optionUid(p, "Blue")}); }, false,
       {"Red", "Blue", "Red", "Blue"}},
      {"an option renamed by the save itself",
       [](const PropertyDef&, PropertyDraft& d) { d.options[0].name = "Crimson"; }, false,
       {"Crimson", "Blue", "Crimson", ""}},
      {"another connection wrote",
       [&](const PropertyDef& p, PropertyDraft&) {
         // This update goes past the repository, so nothing is reported and the projection still
         // says red. The save must notice it all the same, or entry 0 would be written as Red from
         // the outdated plan.
         scalar("UPDATE property_values SET value = '{\"o\":\"" + optionUid(p, "Blue") + "\"}' WHERE page_uid = '" +
                entry(0) + "' AND property_uid = '" + p.uid + "'");
       },
       false, {"Blue", "Blue", "Red", ""}},
  };
  // Each case gets a property of its own on the same four entries, so a retype in one case does
  // not reach the values of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PropertyDef colour = addProperty(books, std::string("Colour ") + c.name, PropertyType::select);
    const PropertyOption red = addOption(colour, "Red");
    const PropertyOption blue = addOption(colour, "Blue");
    set(entry(0), colour, SelectValue{red.uid});
    set(entry(1), colour, SelectValue{blue.uid});
    set(entry(2), colour, SelectValue{red.uid});
    const CollectionService::TypeChangePreview preview =
        awaitTask(service->previewTypeChange(PropertyType::text, colour.uid));
    // The plan is dereferenced after the save, so the test cannot go on without one.
    ASSERT_TRUE(preview.prepared);
    EXPECT_EQ(preview.lostCount, 0);
    PropertyDraft draft = draftOf(colour);
    draft.type = PropertyType::text;
    c.between(colour, draft);
    const CollectionService::SavedDraft saved = awaitTask(service->saveDraft(draft, preview.prepared));
    // The flag is read after the save: it is set when the values were written from the plan and
    // stays unset when they were read again.
    EXPECT_EQ(preview.prepared->used, c.reused);
    EXPECT_EQ(saved.property.propertyType(), PropertyType::text);
    for (int i = 0; i < 4; ++i) {
      const std::string want = c.texts[static_cast<std::size_t>(i)];
      EXPECT_EQ(row(colour, i), want.empty() ? "" : "[{\"t\":\"" + want + "\"}]|-") << i;
      std::string folded = want;
      // Lowering the letters one by one matches the stored folding only because the names here are
      // plain ASCII; an accented name would need more.
      for (char& letter : folded) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
      EXPECT_EQ(projected(colour, i), folded) << i;
    }
    EXPECT_EQ(saved.legacyCount, 0);
    // A plan is good for one save.
    PropertyDraft back = draftOf(stored(colour));
    back.type = PropertyType::select;
    // The plan was worked out for a change to text and is handed in once more for a change to
    // select. The save must not act on it and has to convert the values as they are now.
    awaitTask(service->saveDraft(back, preview.prepared));
    EXPECT_EQ(stored(colour).propertyType(), PropertyType::select);
  }
}

// What the dialog's save tells of the legacy values afterwards is what the
// store holds: from the plan after a type change, counted otherwise; and a
// save that fails leaves everything as it was, its plan used up.
TEST_F(CollectionServiceTest, ASavedDraftTellsTheLegacyCountAndAFailedOneKeepsTheStore) {
  // One of the three texts is a number and two are not, so the change to number keeps two legacy
  // values.
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::text);
  set(entry(0), amount, text("12"));
  set(entry(1), amount, text("abc"));
  set(entry(2), amount, text("x y"));
  // Counts with its own SQL, so that the number the save returns is compared with the rows and not
  // with another answer of the service.
  const auto legacy = [&] {
    return count("SELECT count(*) AS n FROM property_values WHERE property_uid = '" + amount.uid +
                 "' AND legacy_value IS NOT NULL");
  };
  CollectionService::TypeChangePreview preview = awaitTask(service->previewTypeChange(PropertyType::number, amount.uid));
  EXPECT_EQ(preview.lostCount, 2);
  PropertyDraft draft = draftOf(amount);
  draft.type = PropertyType::number;
  run([&](SqlSession& s) {
    // Fails the update of entry 2, a value that would be set aside, so the save breaks off while
    // it rewrites the values.
    s.execute("CREATE TRIGGER fail_late BEFORE UPDATE ON property_values WHEN NEW.page_uid = '" + entry(2) +
              "' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
  });
  EXPECT_EQ(failureOf(service->saveDraft(draft, preview.prepared)), "write");
  EXPECT_EQ(stored(amount).propertyType(), PropertyType::text);
  EXPECT_EQ(row(amount, 1), "[{\"t\":\"abc\"}]|-");
  EXPECT_EQ(legacy(), 0);
  run([&](SqlSession& s) { s.execute("DROP TRIGGER fail_late"); });

  // The plan of the failed save is passed again and can no longer serve, so this save must reach
  // the right values and count without it.
  const CollectionService::SavedDraft retyped = awaitTask(service->saveDraft(draft, preview.prepared));
  EXPECT_EQ(retyped.legacyCount, 2);
  EXPECT_EQ(legacy(), 2);
  EXPECT_EQ(row(amount, 0), "{\"n\":12.0}|-");
  PropertyDraft renamed = draftOf(stored(amount));
  renamed.name = "Sum";
  // No type change and no plan here, so the two legacy values are counted in the store.
  EXPECT_EQ(awaitTask(service->saveDraft(renamed, nullptr)).legacyCount, 2);
  // A new preview is needed, since the first plan was for the change to number. Afterwards both
  // texts are back, and the nulls they displaced are not kept, which leaves a legacy count of 0.
  preview = awaitTask(service->previewTypeChange(PropertyType::text, amount.uid));
  PropertyDraft back = draftOf(stored(amount));
  back.type = PropertyType::text;
  EXPECT_EQ(awaitTask(service->saveDraft(back, preview.prepared)).legacyCount, 0);
  EXPECT_EQ(legacy(), 0);
  EXPECT_EQ(row(amount, 1), "[{\"t\":\"abc\"}]|-");
}

// A retype and an option rename rewrite many values in batches and leave a
// search row alone when it already holds the value's text: over several
// batches, a value whose search row was damaged or whose row carries a
// stale uid still comes out right, and every row is reported once.
TEST_F(CollectionServiceTest, RewritesOverSeveralBatchesMendDamagedSearchRowsAndStaleUids) {
  // Enough values for several batches, with the damaged ones spread over them: entries 10, 600 and
  // 700 and the very last, 1202.
  constexpr int kValues = 1203;
  const PropertyDef tags = addProperty(books, "Tags", PropertyType::text);
  const auto page = [](int i) { return pageUid(1000 + i); };
  // Builds the ref of a value's search row, p:page:property. It must follow the stored form
  // exactly, or the damage below would hit no row and the test would prove nothing.
  const auto ref = [&](int i) { return "p:" + page(i) + ":" + tags.uid; };
  run([&](SqlSession& s) {
    std::vector<SqlArgs> pages;
    for (int i = 0; i < kValues; ++i) pages.push_back({page(i), books, books, "E" + std::to_string(i), std::string("a0")});
    s.executeBatch("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, "
                   "updated_at, edited_at, hlc) VALUES (?, ?, ?, 'page', ?, ?, 1, 1, 1, 'page-hlc')",
                   pages);
  });
  write([&](SqlSession& s) {
    std::vector<CollectionRepository::ValueWrite> writes;
    for (int i = 0; i < kValues; ++i) writes.push_back({page(i), text("Tag " + std::to_string(i % 20)), {}, {}});
    repository->setValues(s, tags, writes);
  });
  run([&](SqlSession& s) {
    // The damage takes a different form each time: a row missing from the word table, a row
    // missing from the gram table, an outdated text, and a value row with a foreign uid. The entry
    // in search_rows stays in place, so a rewrite that looked only there would take the row for
    // complete.
    s.execute("DELETE FROM search_words WHERE rowid = (SELECT id FROM search_rows WHERE ref = ?)", {ref(10)});
    s.execute("DELETE FROM search_grams WHERE rowid = (SELECT id FROM search_rows WHERE ref = ?)", {ref(600)});
    s.execute("UPDATE search_words SET body = 'old' WHERE rowid = (SELECT id FROM search_rows WHERE ref = ?)",
              {ref(kValues - 1)});
    s.execute("UPDATE property_values SET uid = 'stale' WHERE page_uid = ? AND property_uid = ?", {page(700), tags.uid});
  });
  // Values whose row, projection and search row (in both full-text tables)
  // all hold their option's name.
  const auto rightValues = [&] {
    // The inner joins drop a value that lacks its option, its search row or either full-text row,
    // and the conditions drop one whose texts differ. Each value that is wrong thus lowers the
    // count, and kValues means that all are right. Comparing with lower() is enough because the
    // option names are ASCII.
    return count("SELECT count(*) AS n FROM property_values v "
                 "JOIN property_options o ON o.uid = json_extract(v.value, '$.o') "
                 "JOIN search_rows r ON r.ref = 'p:' || v.page_uid || ':' || v.property_uid "
                 "JOIN search_words w ON w.rowid = r.id JOIN search_grams g ON g.rowid = r.id "
                 "WHERE v.property_uid = '" + tags.uid + "' AND v.text_value = lower(o.name) "
                 "AND w.body = v.text_value AND g.body = v.text_value AND r.kind = 'p' AND r.page_uid = v.page_uid");
  };
  const auto checkIndexes = [&] {
    EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE ref LIKE 'p:%:" + tags.uid + "'"), kValues);
    // Counting distinct uids shows that the mended row got a uid of its own and not one that
    // another value has.
    EXPECT_EQ(count("SELECT count(DISTINCT uid) AS n FROM property_values WHERE property_uid = '" + tags.uid + "'"),
              kValues);
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    run([](SqlSession& s) {
      // This is the FTS5 command that checks an index, not an insert of a row. It raises an error
      // when the index is inconsistent, and that error fails the test.
      s.execute("INSERT INTO search_words (search_words) VALUES ('integrity-check')");
      s.execute("INSERT INTO search_grams (search_grams) VALUES ('integrity-check')");
    });
  };

  sink.clear();
  // The option names differ from the texts only in case, so the folded text of an undamaged row is
  // the same before and after. These are the rows whose search text can be left alone while the
  // damaged ones have to be rewritten.
  awaitTask(service->changeType(tags.uid, PropertyType::select, ordered_json::object()));
  EXPECT_EQ(options(tags).size(), 20u);
  EXPECT_EQ(rightValues(), kValues);
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_values WHERE uid = 'stale'"), 0);
  EXPECT_EQ(reports("property_value"), kValues);
  checkIndexes();

  // A renamed option reaches the projections and search rows of its values
  // in every batch of the rewrite, and only the texts that changed.
  sink.clear();
  PropertyDraft draft = draftOf(stored(tags));
  for (OptionDraft& option : draft.options) {
    if (option.name == "Tag 3") option.name = "Label 3";
  }
  awaitTask(service->saveProperty(draft));
  int renamed = 0;
  // 1203 values are 60 full rounds of 20 and three more with remainders 0, 1 and 2, so 60 of them
  // hold Tag 3.
  for (int i = 0; i < kValues; ++i) renamed += i % 20 == 3;
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_values WHERE text_value = 'label 3'"), renamed);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_words WHERE body = 'label 3'"), renamed);
  EXPECT_EQ(rightValues(), kValues);
  // All 1203 values are reported although the text of only 60 changed, the same rule as for the
  // two values in the option test above.
  EXPECT_EQ(reports("property_value"), kValues);
  checkIndexes();
}

}  // namespace
}  // namespace vellumo::testing
