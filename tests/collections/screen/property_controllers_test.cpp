// The state holders of the properties panel, the property dialog and the
// new-property dialog on a real database: drafts and their type changes
// with the lost-value counts the engine gives, saving, deleting and
// discarding, option moves, the panel's list kept fresh and its notices,
// and creating properties up to the limit.
#include <gtest/gtest.h>

#include "collections/screen/new_property_controller.h"
#include "collections/screen/number_format_choices.h"
#include "collections/screen/properties_controller.h"
#include "collections/screen/property_controller.h"
#include "collections/view_query_fixture.h"
#include "store/collection_screen/property_reads.h"
#include "store/collections/collection_service.h"
#include "store/collections/view_service.h"
#include "support/settle_events.h"

namespace vellumo::testing {
namespace {

// Runs the property controllers, without widgets, against a real service and real reads on the
// database of the base fixture. A test sends an event, waits for it with awaitTask or settleUntil,
// then checks state() and often the tables too, so that a right state with a wrong write still
// fails. The controllers are built from the service and the reads, so those are made first in
// SetUp, and the controllers are dropped in TearDown before the base fixture ends. A test fills
// the property, list or creator member it needs.
class PropertyControllersTest : public ViewQueryTest {
 protected:
  // The base SetUp must come first: the service and the reads are built from the inherited db,
  // repository and unitOfWork.
  void SetUp() override {
    ViewQueryTest::SetUp();
    service = std::make_unique<CollectionService>(*db, *repository, *unitOfWork);
    reads = std::make_unique<StorePropertyReads>(*db);
    // Five entries, as mixedTexts() puts one of its five texts on each of them.
    for (int i = 0; i < 5; ++i) insertEntry(entry(i), books, "Entry " + std::to_string(i));
  }
  // Members die only in the fixture's destructor, which runs after TearDown. Resetting the
  // controllers here ends them while the database of the base fixture is still up; a pointer the
  // test never filled is null, and resetting it does nothing.
  void TearDown() override {
    property.reset();
    list.reset();
    creator.reset();
    ViewQueryTest::TearDown();
  }

  static std::string entry(int i) { return pageUid(100 + i); }
  // Replaces the controller held so far, so a reference kept from an earlier open() is dead
  // afterwards. The load has been awaited on return, but its result is not checked: a deleted
  // property comes back here as notFound, not as a failure.
  PropertyController& open(const PropertyDef& def) {
    property = std::make_unique<PropertyController>(def.uid, *reads, *service);
    awaitTask(property->send(LoadProperty{}));
    return *property;
  }
  // A text property whose five entries hold texts that other types read
  // differently.
  PropertyDef mixedTexts() {
    const PropertyDef mixed = addProperty(books, "Mixed", PropertyType::text);
    const char* texts[] = {"12", "abc", "2024-01-05", "yes", "https://example.org"};
    // Text i goes to entry i, so the bound has to match both the array and the number of entries
    // made in SetUp.
    for (int i = 0; i < 5; ++i) set(entry(i), mixed, text(texts[i]));
    return mixed;
  }
  // Names in draft order, including options marked removed in the draft, so a removed one still
  // takes up a position. Needs a loaded draft, which is dereferenced without a check.
  std::vector<std::string> optionNames() const {
    std::vector<std::string> names;
    for (const auto& option : property->state().draft->options) names.push_back(option.name);
    return names;
  }
  // What the panel's controller shows, which can lag behind the store. Where the list changes only
  // after a reload, wrap it in settleUntil.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const auto& p : list->state().properties) names.push_back(p.name);
    return names;
  }
  // Reads through the repository and not through a controller, so it proves what was written.
  // Deleted properties are not in it.
  std::vector<std::string> storedOrder() {
    std::vector<std::string> names;
    for (const auto& p : run([&](SqlSession& s) { return repository->propertiesOf(s, books); })) names.push_back(p.name);
    return names;
  }

  // Declared ahead of the controllers, so that it and the reads are destroyed after them, members
  // being destroyed in reverse order.
  std::unique_ptr<CollectionService> service;
  std::unique_ptr<StorePropertyReads> reads;
  std::unique_ptr<PropertyController> property;
  std::unique_ptr<PropertiesController> list;
  std::unique_ptr<NewPropertyController> creator;
};

TEST_F(PropertyControllersTest, LoadingGivesTheDraftAndADeletedPropertyIsNotFound) {
  const PropertyDef colour = addProperty(books, "Colour", PropertyType::select);
  addOption(colour, "Red");
  // The third argument stores the option as already removed; such an option must not get into the
  // draft at all.
  addOption(colour, "Gone", true);
  addOption(colour, "Blue");
  open(colour);
  // Used up to the first edit only; the later checks call state() again.
  const PropertyState& s = property->state();
  ASSERT_EQ(s.status, PropertyStatus::ready);
  EXPECT_EQ(s.draft->name, "Colour");
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(s.draft, s.savedDraft);
  EXPECT_FALSE(s.isDirty());

  // Typed and typed back is no change.
  property->send(RenameDraft{"Colours"});
  // Nothing is awaited here, so the rename has to be in the state as soon as send() returns.
  EXPECT_TRUE(property->state().isDirty());
  property->send(RenameDraft{"Colour"});
  EXPECT_FALSE(property->state().isDirty());

  // Deleting keeps the row and sets its deletion time, so the load must look at more than whether
  // the uid exists.
  awaitTask(service->deleteProperty(colour.uid));
  open(colour);
  EXPECT_EQ(property->state().status, PropertyStatus::notFound);
  // Built by hand because open() wants a PropertyDef. A uid that was never stored ends in the same
  // status as a deleted one.
  property = std::make_unique<PropertyController>("nope", *reads, *service);
  awaitTask(property->send(LoadProperty{}));
  EXPECT_EQ(property->state().status, PropertyStatus::notFound);
}

TEST_F(PropertyControllersTest, EveryTypeChangeCountsTheValuesTheEngineWouldKeepOnlyAsLegacy) {
  const PropertyDef mixed = mixedTexts();
  const PropertyDef amount = addProperty(books, "Amount", PropertyType::number);
  set(entry(0), amount, NumberValue{3});
  set(entry(1), amount, NumberValue{0});
  const PropertyDef colour = addProperty(books, "Colour", PropertyType::select);
  const PropertyOption red = addOption(colour, "Red");
  set(entry(0), colour, SelectValue{red.uid});
  set(entry(1), colour, SelectValue{red.uid});
  // With three stored types as sources this gives 24 pairs, the change of a type to itself among
  // them.
  const PropertyType editable[] = {PropertyType::text,     PropertyType::number, PropertyType::select,
                                   PropertyType::multiSelect, PropertyType::status, PropertyType::date,
                                   PropertyType::checkbox, PropertyType::url};
  int losing = 0;
  for (const PropertyDef& from : {mixed, amount, colour}) {
    open(from);
    // The controller is not reopened between types, so the draft goes from one type to the next
    // while the count must still be taken from the stored type.
    for (const PropertyType to : editable) {
      SCOPED_TRACE(from.name + " to " + std::string(to.name()));
      // The expected number comes from the engine itself, so the test holds no counts of its own
      // that would go stale when the conversion rules change.
      const std::int64_t engine = awaitTask(service->countLostValues(to, from.uid));
      awaitTask(property->send(ChangeDraftType{to}));
      EXPECT_EQ(property->state().draft->type, to);
      EXPECT_EQ(property->state().lostCount, engine);
      // Adds one for a pair that loses anything, not the number of values lost.
      losing += engine > 0;
    }
  }
  EXPECT_GT(losing, 5);  // the table holds real losses, not only zeros

  // Back to the stored type: the stored config and no count.
  open(amount);
  // An unsaved edit made on purpose: without it the last check could not tell the stored config
  // from one merely kept in the draft.
  property->send(SetDraftConfig{"format", nlohmann::ordered_json("percent")});
  awaitTask(property->send(ChangeDraftType{PropertyType::date}));
  // Another type starts from its own creation default; nothing of the number config is carried
  // over.
  EXPECT_EQ(property->state().draft->config, PropertyConfig::creationDefault(PropertyType::date));
  awaitTask(property->send(ChangeDraftType{PropertyType::number}));
  EXPECT_EQ(property->state().lostCount, 0);
  // The stored config returns, so the percent format set above is gone as well.
  EXPECT_EQ(property->state().draft->config, amount.config);
}

TEST_F(PropertyControllersTest, AQuickSecondTypeChangeNeverShowsTheFirstTypesCount) {
  const PropertyDef mixed = mixedTexts();
  const std::int64_t asNumber = awaitTask(service->countLostValues(PropertyType::number, mixed.uid));
  const std::int64_t asUrl = awaitTask(service->countLostValues(PropertyType::url, mixed.uid));
  // With equal counts a late answer for number could not be told from the right one for url.
  ASSERT_NE(asNumber, asUrl);
  open(mixed);
  std::vector<std::int64_t> seenWithUrl;
  // Records every state seen with the url type, because a wrong count that is soon overwritten
  // would not show in the final state.
  Subscription watching = property->subscribe([&](const PropertyState& s) {
    if (s.draft && s.draft->type == PropertyType::url) seenWithUrl.push_back(s.lostCount);
  });
  // add() is not awaited, so the second change comes in while the count for the first may still be
  // on its way.
  property->add(ChangeDraftType{PropertyType::number});
  property->add(ChangeDraftType{PropertyType::url});
  ASSERT_TRUE(settleUntil([&] { return property->state().lostCount == asUrl; }));
  // Every read asked before this one has answered.
  awaitTask(service->countLegacyValues(mixed.uid));
  // Lets answers already queued for this thread reach the controller, so that a late count for
  // number would show in the checks below.
  QCoreApplication::processEvents();
  EXPECT_EQ(property->state().lostCount, asUrl);
  // Zero is allowed while the url count is still being read; the count for number is not.
  for (const std::int64_t count : seenWithUrl) EXPECT_TRUE(count == 0 || count == asUrl) << count;
}

TEST_F(PropertyControllersTest, SavingARetypeKeepsTheLostValuesAsLegacyAndDiscardingThemEmptiesTheCount) {
  const PropertyDef mixed = mixedTexts();
  open(mixed);
  awaitTask(property->send(SaveProperty{}));  // nothing to save
  // Saving a draft without changes gives no outcome, so a listener that watches the serial is not
  // told of a save that never happened.
  EXPECT_EQ(property->state().outcomeSerial, 0);
  // The spaces are there to show that the controller stores the name exactly as typed; see the
  // check on the saved name below.
  property->send(RenameDraft{" Figures "});
  awaitTask(property->send(ChangeDraftType{PropertyType::number}));
  // Copied before saving, because the save sets lostCount back to zero.
  const std::int64_t lost = property->state().lostCount;
  ASSERT_GT(lost, 0);
  awaitTask(property->send(SaveProperty{}));
  const PropertyState& saved = property->state();
  EXPECT_EQ(saved.status, PropertyStatus::saved);
  EXPECT_EQ(saved.outcomeSerial, 1);
  EXPECT_EQ(saved.lostCount, 0);
  // The count moves from lost to legacy: what the warning foretold is now stored as old values.
  EXPECT_EQ(saved.legacyCount, lost);
  EXPECT_EQ(saved.property->name, " Figures ");
  EXPECT_EQ(saved.property->propertyType(), PropertyType::number);
  EXPECT_FALSE(saved.isDirty());
  // Counts the rows themselves, so a legacyCount merely copied from lostCount would not be enough.
  EXPECT_EQ(scalar("SELECT count(*) FROM property_values WHERE property_uid = '" + mixed.uid +
                   "' AND legacy_value IS NOT NULL"),
            std::to_string(lost));
  EXPECT_EQ(awaitTask(property->pagesWithLegacyValues()).size(), static_cast<std::size_t>(lost));

  // An edit after the outcome is ready again.
  property->send(RenameDraft{"Figures"});
  EXPECT_EQ(property->state().status, PropertyStatus::ready);

  // Afterwards the state and the table have to agree on zero.
  awaitTask(property->send(DiscardLegacyValues{}));
  EXPECT_EQ(property->state().legacyCount, 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM property_values WHERE property_uid = '" + mixed.uid +
                   "' AND legacy_value IS NOT NULL"),
            "0");
}

TEST_F(PropertyControllersTest, EachFailedSaveIsANewOutcomeAndTheDraftStays) {
  const PropertyDef mixed = mixedTexts();
  open(mixed);
  property->send(RenameDraft{"Renamed"});
  // Removes the row outright behind the controller's back, unlike a normal delete that keeps it,
  // so the save finds nothing to update.
  run([&](SqlSession& s) { s.execute("DELETE FROM properties WHERE uid = ?", {mixed.uid}); });
  awaitTask(property->send(SaveProperty{}));
  EXPECT_EQ(property->state().status, PropertyStatus::failed);
  EXPECT_EQ(property->state().outcomeSerial, 1);
  awaitTask(property->send(SaveProperty{}));
  EXPECT_EQ(property->state().status, PropertyStatus::failed);
  // The status is failed both times, so only the serial, going from 1 to 2, lets a listener notice
  // the second failure.
  EXPECT_EQ(property->state().outcomeSerial, 2);
  EXPECT_EQ(property->state().draft->name, "Renamed");
}

TEST_F(PropertyControllersTest, DeletingActsAtOnceAndTheUndoBringsThePropertyBack) {
  const PropertyDef mixed = mixedTexts();
  open(mixed);
  awaitTask(property->send(DeleteProperty{}));
  EXPECT_EQ(property->state().status, PropertyStatus::deleted);
  // The row stays with its deletion time set, which is what the restore below depends on.
  EXPECT_EQ(scalar("SELECT deleted_at IS NOT NULL FROM properties WHERE uid = '" + mixed.uid + "'"), "1");
  // The same controller can still restore after its property was deleted; a reload is not needed.
  awaitTask(property->restoreProperty());
  EXPECT_EQ(scalar("SELECT deleted_at IS NULL FROM properties WHERE uid = '" + mixed.uid + "'"), "1");
}

TEST_F(PropertyControllersTest, OptionsStepOverRemovedOnesAndAStatusOptionStaysInItsGroup) {
  const PropertyDef colour = addProperty(books, "Colour", PropertyType::select);
  for (const char* name : {"A", "B", "C", "D"}) addOption(colour, name);
  open(colour);
  // Three steps that must do nothing: the first option up, the last one down, and an index beyond
  // the four options.
  property->send(StepDraftOption{0, -1});
  property->send(StepDraftOption{3, +1});
  property->send(StepDraftOption{9, +1});
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
  OptionDraft removed = property->state().draft->options[1];
  removed.removed = true;
  // The option is marked and not taken out, so B keeps index 1 and the indexes of the others stay
  // as they were.
  property->send(ReplaceDraftOption{1, removed});
  // A steps past its next live neighbour, which is C at index 2, and so lands behind it; a plain
  // swap with index 1 would have changed nothing the user sees.
  property->send(StepDraftOption{0, +1});  // over the removed B
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"B", "C", "A", "D"}));
  // The target is counted before the option is taken out: B goes in front of what stands at index
  // 2, which is A, and ends at index 1.
  property->send(MoveDraftOption{0, 2});
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"C", "B", "A", "D"}));
  // A target equal to the size, here 4, means the end of the list.
  property->send(MoveDraftOption{0, 4});
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"B", "A", "D", "C"}));
  // A target of 5 is past the end and is ignored; the order checked next differs only by the added
  // E.
  property->send(MoveDraftOption{0, 5});
  property->send(AddDraftOption{"E", std::nullopt});
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"B", "A", "D", "C", "E"}));
  // An option added to the draft has no uid, which tells it apart from a stored one.
  EXPECT_FALSE(property->state().draft->options.back().uid);

  // The three status options, one per group, plus a second to-do.
  const PropertyDef stage = addProperty(books, "Stage", PropertyType::status, {"To do", "Doing", "Done"});
  open(stage);
  property->send(AddDraftOption{"Later", StatusGroup::todo});
  property->send(StepDraftOption{3, -1});  // jumps over Done and Doing to pass To do
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"Later", "To do", "Doing", "Done"}));
  property->send(StepDraftOption{2, -1});  // Doing has no neighbour in its group
  EXPECT_EQ(optionNames(), (std::vector<std::string>{"Later", "To do", "Doing", "Done"}));
}

TEST_F(PropertyControllersTest, ThePanelListFollowsTheStoreAndTellsEachOutcome) {
  const PropertyDef a = addProperty(books, "A", PropertyType::text);
  const PropertyDef b = addProperty(books, "B", PropertyType::number);
  const PropertyDef c = addProperty(books, "C", PropertyType::checkbox);
  awaitTask(ViewService(*repository, *unitOfWork).createView(books, "Table", ViewType::table));
  list = std::make_unique<PropertiesController>(books, *reads, *service);
  awaitTask(list->send(WatchProperties{}));
  ASSERT_EQ(list->state().status, PropertiesStatus::ready);
  EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "C"}));

  // None of these three can move anything: the first row up, the last row down, and a uid that is
  // not in the list.
  awaitTask(list->send(MoveProperty{a.uid, -1}));
  awaitTask(list->send(MoveProperty{c.uid, +1}));
  awaitTask(list->send(MoveProperty{"nope", +1}));
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"A", "B", "C"}));
  awaitTask(list->send(MoveProperty{a.uid, +1}));
  // Checked without settling, so a full move must show in the list by the time its task is done.
  EXPECT_EQ(listed(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"B", "A", "C"}));

  // A partial order shows nothing at once, but the store puts it first.
  awaitTask(list->send(ReorderProperties{{c.uid}}));
  // Only C was named. It goes first and the rest follow in their former order, so B, A, C becomes
  // C, B, A.
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"C", "B", "A"}));
  ASSERT_TRUE(settleUntil([&] { return listed() == std::vector<std::string>{"C", "B", "A"}; }));

  awaitTask(list->send(HidePropertyEverywhere{b.uid}));
  // The first notice has id 1 although moves and a reorder came before it, so those give no
  // notice.
  EXPECT_EQ(list->state().notice, (PropertiesNotice{1, PropertiesNoticeKind::hidden, b.uid}));
  awaitTask(list->send(DeleteListedProperty{a.uid}));
  awaitTask(list->send(DeleteListedProperty{b.uid}));
  // The two deletes took ids 2 and 3, and the state holds just the latest notice.
  EXPECT_EQ(list->state().notice, (PropertiesNotice{3, PropertiesNoticeKind::deleted, b.uid}));
  ASSERT_TRUE(settleUntil([&] { return listed() == std::vector<std::string>{"C"}; }));
  awaitTask(list->send(DeleteListedProperty{"nope"}));
  EXPECT_EQ(list->state().notice->kind, PropertiesNoticeKind::failed);
  EXPECT_EQ(list->state().notice->id, 4);

  // Restored through the service and not the panel, so the list has to pick it up from the store.
  // A comes back behind C, where it stood before.
  awaitTask(service->restoreProperty(a.uid));
  ASSERT_TRUE(settleUntil([&] { return listed() == std::vector<std::string>{"C", "A"}; }));
  list->close();
  awaitTask(service->restoreProperty(b.uid));
  // The count serves as a wait: it is asked after the restore, and with the events handled below,
  // an update still being sent would have arrived. Without it the check could pass merely by being
  // early.
  awaitTask(service->countLegacyValues(b.uid));
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), (std::vector<std::string>{"C", "A"}));
}

TEST_F(PropertyControllersTest, ThePanelOfAPageThatIsNoCollectionIsNotFound) {
  // An entry is a page inside a collection but no collection itself.
  list = std::make_unique<PropertiesController>(entry(0), *reads, *service);
  awaitTask(list->send(WatchProperties{}));
  EXPECT_EQ(list->state().status, PropertiesStatus::notFound);
}

TEST_F(PropertyControllersTest, CreatingStopsAtTheLimitOfLivePropertiesAndRefusalsAreEachNew) {
  creator = std::make_unique<NewPropertyController>(books, *reads, *schema);
  awaitTask(creator->send(LoadRelationTargets{}));
  ASSERT_EQ(creator->state().status, NewPropertyStatus::ready);
  std::vector<std::string> targets;
  for (const auto& page : creator->state().targets) targets.push_back(page.title);
  // The collection being edited is among its own targets, so a relation may point back to it.
  EXPECT_EQ(targets, (std::vector<std::string>{"Books", "People"}));

  // A relation without a target is refused.
  awaitTask(creator->send(CreateProperty{"Link", PropertyType::relation, {}, std::nullopt, true}));
  EXPECT_EQ(creator->state().failure, NewPropertyFailure::failed);
  awaitTask(creator->send(CreateProperty{"Link", PropertyType::relation, {}, entry(0), true}));
  EXPECT_EQ(creator->state().failure, NewPropertyFailure::failed);
  // Both refusals have the same kind, so the serial is what shows the second one as new.
  EXPECT_EQ(creator->state().failureSerial, 2);
  EXPECT_EQ(creator->state().status, NewPropertyStatus::ready);

  // Written straight through the schema to reach the limit without a controller round for each.
  // This relies on books having no properties yet, as both creations above were refused.
  write([&](SqlSession& s) {
    for (std::size_t i = 0; i < EditCollectionSchema::kMaxLiveProperties; ++i) {
      schema->addPropertyIn(s, books, "P" + std::to_string(i), PropertyType::text, {}, false, std::nullopt);
    }
  });
  awaitTask(creator->send(CreateProperty{"One more", PropertyType::number, {}, std::nullopt, true}));
  EXPECT_EQ(creator->state().failure, NewPropertyFailure::tooMany);
  EXPECT_EQ(creator->state().failureSerial, 3);

  // Without an order this may be any of them; which one goes does not matter.
  const std::string first = scalar("SELECT uid FROM properties WHERE collection_uid = '" + books + "' LIMIT 1");
  // The limit counts live properties, so one deletion makes room for exactly one more.
  awaitTask(service->deleteProperty(first));
  creator->add(CreateProperty{"One more", PropertyType::status, {"To do", "Doing", "Done"}, std::nullopt, true});
  // Added again without waiting, like a double click. The status must still reach created, and
  // just one row may have the name.
  creator->add(CreateProperty{"One more", PropertyType::status, {"To do", "Doing", "Done"}, std::nullopt, true});
  ASSERT_TRUE(settleUntil([&] { return creator->state().status == NewPropertyStatus::created; }));
  EXPECT_EQ(creator->state().created->name, "One more");
  EXPECT_EQ(scalar("SELECT count(*) FROM properties WHERE name = 'One more'"), "1");
  // The inner query sorts by the sort key so that the joined names show the stored order of the
  // options.
  EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM (SELECT o.name FROM property_options o JOIN properties p "
                   "ON p.uid = o.property_uid WHERE p.name = 'One more' ORDER BY o.sort_key)"),
            "To do,Doing,Done");
}

}  // namespace
}  // namespace vellumo::testing

namespace vellumo::testing {
namespace {

TEST(NumberFormatChoicesTest, TheChoicesReadTheConfigAndShowTheCurrencyTheCellsApply) {
  using Json = nlohmann::ordered_json;
  EXPECT_EQ(NumberFormatChoices::formatOf(Json::object()), "plain");
  EXPECT_EQ(NumberFormatChoices::formatOf(Json{{"format", "currency"}}), "currency");
  // A value that is no string and, below, a name that is not known both fall back to plain, so an
  // odd config still has a format to show.
  EXPECT_EQ(NumberFormatChoices::formatOf(Json{{"format", 3}}), "plain");
  EXPECT_EQ(NumberFormatChoices::formatOf(Json{{"format", "roman"}}), "plain");
  // Nothing stored: the list shows what the cells use.
  EXPECT_EQ(NumberFormatChoices::currencyOf(Json::object()), "USD");
  EXPECT_EQ(NumberFormatChoices::currencyOf(Json{{"currency", "BRL"}}), "BRL");
  EXPECT_EQ(NumberFormatChoices::decimalsOf(Json::object()), -1);
  // The fraction is cut off, not rounded: 2.7 gives 2.
  EXPECT_EQ(NumberFormatChoices::decimalsOf(Json{{"decimals", 2.7}}), 2);
  // Minus one stands for automatic decimals. It is the answer for a missing value, for a number
  // out of range such as 6, and for a text such as "2".
  EXPECT_EQ(NumberFormatChoices::decimalsOf(Json{{"decimals", 6}}), -1);
  EXPECT_EQ(NumberFormatChoices::decimalsOf(Json{{"decimals", "2"}}), -1);
  // No value means that the key is taken out of the config. The defaults are not stored, so
  // choosing plain again gives back an untouched config; minus one decimals works the same way
  // below.
  EXPECT_EQ(NumberFormatChoices::formatValue("plain"), std::nullopt);
  EXPECT_EQ(NumberFormatChoices::formatValue("percent"), Json("percent"));
  EXPECT_EQ(NumberFormatChoices::decimalsValue(-1), std::nullopt);
  EXPECT_EQ(NumberFormatChoices::decimalsValue(3), Json(3));
  EXPECT_EQ(NumberFormatChoices::currencies().size(), 16u);
  EXPECT_EQ(NumberFormatChoices::currencies().front(), "BRL");

  // The samples follow the currency and the decimals of the draft.
  const Json euros{{"currency", "EUR"}, {"decimals", 2}};
  // The integer format ignores the two decimals of the draft and rounds: 1,234.50 in the currency
  // sample is 1,235 here.
  EXPECT_EQ(NumberFormatChoices::sample(euros, "integer", "en"), "1,235");
  EXPECT_EQ(NumberFormatChoices::sample(euros, "percent", "en"), "1,234.50%");
  EXPECT_EQ(NumberFormatChoices::sample(euros, "currency", "en"), "€1,234.50");
  // With an empty config the sample uses the fallback currency, USD, and still shows two decimals.
  EXPECT_EQ(NumberFormatChoices::sample(Json::object(), "currency", "en"), "$1,234.50");
  EXPECT_EQ(NumberFormatChoices::currencySymbol("EUR", "en"), "€");
  EXPECT_EQ(NumberFormatChoices::currencySymbol("BRL", "en"), "R$");
  EXPECT_EQ(NumberFormatChoices::currencySymbol("JPY", "de"), "¥");
}

}  // namespace
}  // namespace vellumo::testing
