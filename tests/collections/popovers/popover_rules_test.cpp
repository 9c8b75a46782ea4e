// The view popovers' rules without widgets: the operators of each type, the
// value the filter editor writes for every input and operator switch, and
// what the sort and group popovers make of a view's sorts and grouping.
#include <gtest/gtest.h>

#include "model/collections/collection_schema.h"
#include "collections/popovers/filter_draft.h"
#include "collections/popovers/filter_vocabulary.h"
#include "collections/popovers/view_arrangement_rules.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;
using F = FilterOp;

// Uses the uid as the name too, so a test can identify a property by one text. A type without a
// key is stored as "unknown".
PropertyDef property(std::string uid, PropertyType type) {
  PropertyDef p;
  p.uid = std::move(uid);
  p.collectionUid = "c";
  p.name = p.uid;
  p.type = std::string(type.key().value_or("unknown"));
  return p;
}

// Passed to each draft in place of the real date, so the expected texts hold on whatever day the
// tests run.
const QDate kToday(2026, 12, 18);

// The unquoted word none stands for no value. It can't be mistaken for a JSON text, because dump
// puts quotes around those.
std::string written(const FilterDraft& draft) {
  const auto value = draft.currentValue();
  return value ? value->dump() : "none";
}

TEST(FilterVocabulary, EachTypeOffersItsOperatorsInMenuOrder) {
  // An empty type stands for the title, which has no property of its own.
  struct Case {
    std::optional<PropertyType> type;
    std::vector<FilterOp> ops;
  };
  const std::vector<FilterOp> text{F::contains, F::notContains, F::equals, F::notEquals,
                                   F::startsWith, F::isEmpty, F::isNotEmpty};
  // The lists are compared whole, so a changed order fails just as a missing operator does. Status
  // has groupIs but no empty tests, and the created and edited times have the date operators
  // without the empty tests.
  const std::vector<Case> cases{
      {std::nullopt, text},
      {PropertyType::text, text},
      {PropertyType::url, text},
      {PropertyType::number,
       {F::equals, F::notEquals, F::greaterThan, F::greaterOrEqual, F::lessThan, F::lessOrEqual, F::isEmpty,
        F::isNotEmpty}},
      {PropertyType::select, {F::equals, F::notEquals, F::isEmpty, F::isNotEmpty}},
      {PropertyType::status, {F::equals, F::notEquals, F::groupIs}},
      {PropertyType::multiSelect, {F::contains, F::notContains, F::isEmpty, F::isNotEmpty}},
      {PropertyType::date,
       {F::equals, F::before, F::after, F::onOrBefore, F::onOrAfter, F::within, F::isEmpty, F::isNotEmpty}},
      {PropertyType::createdTime, {F::equals, F::before, F::after, F::onOrBefore, F::onOrAfter, F::within}},
      {PropertyType::editedTime, {F::equals, F::before, F::after, F::onOrBefore, F::onOrAfter, F::within}},
      {PropertyType::checkbox, {F::checked, F::unchecked}},
      {PropertyType::relation, {F::contains, F::isEmpty, F::isNotEmpty}},
      {PropertyType::unsupported, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterVocabulary::forPropertyType(c.type), c.ops) << (c.type ? c.type->name() : "title");
  }
  // These operators say everything themselves, so a filter using them can be applied without a
  // value.
  for (const FilterOp op : {F::isEmpty, F::isNotEmpty, F::checked, F::unchecked}) {
    EXPECT_FALSE(FilterVocabulary::needsValue(op)) << op.toString();
  }
  for (const FilterOp op : {F::contains, F::within, F::groupIs, F::before, F::lessOrEqual}) {
    EXPECT_TRUE(FilterVocabulary::needsValue(op)) << op.toString();
  }
}

TEST(FilterDraft, TextAndNumberFieldsWriteTrimmedTextsAndReadNumbers) {
  const PropertyDef notes = property("notes", PropertyType::text);
  const PropertyDef pages = property("pages", PropertyType::number);
  struct Case {
    const PropertyDef* property;
    std::string typed;
    std::string value;
  };
  // The number field reads a comma as the decimal sign and drops the space in "1 234". It takes
  // the whole text or nothing: "12abc" gives no value, not 12. Blank input gives no value for
  // either type.
  const std::vector<Case> cases{
      {&notes, "  dune  ", "\"dune\""}, {&notes, "   ", "none"},  {nullptr, " Emma", "\"Emma\""},
      {&pages, "1,5", "1.5"},           {&pages, "1 234", "1234.0"}, {&pages, "12abc", "none"},
      {&pages, "  ", "none"},
  };
  for (const auto& c : cases) {
    FilterDraft draft(ViewFilter{c.property ? c.property->uid : "title", F::equals, std::nullopt}, c.property, kToday);
    draft.setValueText(c.typed);
    EXPECT_EQ(written(draft), c.value) << c.typed;
    // For equals, having a value and being able to apply go together; operators that need no value
    // differ, as the date test shows with isEmpty.
    EXPECT_EQ(draft.canApply(), c.value != "none") << c.typed;
  }
}

TEST(FilterDraft, WithinWritesTheRangeAndOnlyNextAndPastDaysTakeDays) {
  const PropertyDef due = property("due", PropertyType::date);
  FilterDraft draft(ViewFilter{"due", F::within, std::nullopt}, &due, kToday);
  // Nothing chosen yet: Apply writes today, with no "n".
  EXPECT_EQ(draft.input(), FilterInput::range);
  // The shown range and the written value differ on purpose here: no range is shown as chosen, yet
  // the draft already has today to write.
  EXPECT_FALSE(draft.shownRange().has_value());
  EXPECT_EQ(written(draft), R"({"range":"today"})");
  draft.setValue(Json{{"range", "this_week"}});
  EXPECT_EQ(written(draft), R"({"range":"this_week"})");
  EXPECT_FALSE(draft.showsDays());
  draft.setValue(Json{{"range", "next_days"}});
  EXPECT_TRUE(draft.showsDays());
  struct Days {
    std::string typed;
    std::string value;
  };
  // The rows run in order on one draft. The empty text comes after "7" and still writes 7, "0" is
  // raised to 1, and the spaces around 30 are ignored.
  for (const auto& d : std::vector<Days>{{"7", R"({"range":"next_days","n":7})"},
                                         {"", R"({"range":"next_days","n":7})"},
                                         {"0", R"({"range":"next_days","n":1})"},
                                         {" 30 ", R"({"range":"next_days","n":30})"},
                                         {"999", R"({"range":"next_days","n":999})"}}) {
    draft.setDaysText(d.typed);
    EXPECT_EQ(written(draft), d.value) << d.typed;
  }
  // A stored "n" shows in the days field; an unknown range reads as today.
  FilterDraft stored(ViewFilter{"due", F::within, Json{{"range", "last_days"}, {"n", 3}}}, &due, kToday);
  EXPECT_EQ(stored.daysText(), "3");
  FilterDraft unknown(ViewFilter{"due", F::within, Json{{"range", "someday"}}}, &due, kToday);
  EXPECT_EQ(written(unknown), R"({"range":"today"})");
  // Keeps digits only and stops after three: the letters go, leaving 1234, and the 4 is cut. So
  // 999 is the largest number of days that can be typed.
  EXPECT_EQ(FilterDraft::daysCharacters("1a2b34"), "123");
}

TEST(FilterDraft, DateFiltersStartOnTodayAndSwitchingOperatorsFollowsTheRules) {
  const PropertyDef due = property("due", PropertyType::date);
  FilterDraft draft(ViewFilter{"due", F::equals, std::nullopt}, &due, kToday);
  EXPECT_EQ(written(draft), "\"2026-12-18\"");
  // The year is padded to four digits, since parseIsoDate doesn't accept a shorter one such as
  // "26-02-03".
  draft.pickDay(QDate(987, 3, 4));
  EXPECT_EQ(written(draft), "\"0987-03-04\"");
  // To within: the value goes, yet Apply writes today's range.
  draft.changeOperator(F::within);
  EXPECT_FALSE(draft.shownRange().has_value());
  EXPECT_EQ(written(draft), R"({"range":"today"})");
  // Back to before: nothing to apply until a day is picked or today checked.
  draft.changeOperator(F::before);
  EXPECT_EQ(draft.input(), FilterInput::date);
  EXPECT_FALSE(draft.canApply());
  EXPECT_EQ(draft.selectedDay(), kToday);
  // Checking today writes the range object instead of a fixed day, even under before. Unchecking
  // leaves no value at all; it doesn't fall back to the text of today's date.
  draft.setToday(true);
  EXPECT_EQ(written(draft), R"({"range":"today"})");
  draft.setToday(false);
  EXPECT_FALSE(draft.canApply());
  // The empty tests keep the value for the way back.
  draft.pickDay(QDate(2026, 1, 2));
  // Nothing is written under isEmpty, yet the draft can be applied because the operator needs no
  // value. The picked day stays in the draft and returns with after.
  draft.changeOperator(F::isEmpty);
  EXPECT_EQ(written(draft), "none");
  EXPECT_TRUE(draft.canApply());
  draft.changeOperator(F::after);
  EXPECT_EQ(written(draft), "\"2026-01-02\"");
  // A stored day opens its month.
  FilterDraft opened(ViewFilter{"due", F::after, Json("2025-07-09T10:00:00.000Z")}, &due, kToday);
  // The shown month is held as the stored day itself, not as the first of the month, and the time
  // part of the stored text is ignored.
  EXPECT_EQ(opened.shownMonth(), QDate(2025, 7, 9));
}

TEST(FilterDraft, StatusKeepsItsOptionBetweenIsAndIsNotButNotIntoGroups) {
  const PropertyDef state = property("state", PropertyType::status);
  FilterDraft draft(ViewFilter{"state", F::equals, Json("opt-1")}, &state, kToday);
  EXPECT_EQ(draft.input(), FilterInput::options);
  // Both operators take an option, so the value stays valid across the switch.
  draft.changeOperator(F::notEquals);
  EXPECT_EQ(written(draft), "\"opt-1\"");
  // An option's uid means nothing as a group, so the value is dropped, and the switch back below
  // drops "doing" for the same reason.
  draft.changeOperator(F::groupIs);
  EXPECT_EQ(draft.input(), FilterInput::group);
  EXPECT_FALSE(draft.canApply());
  draft.setValue(Json("doing"));
  EXPECT_EQ(written(draft), "\"doing\"");
  draft.changeOperator(F::equals);
  EXPECT_FALSE(draft.canApply());
}

TEST(FilterDraft, RelationFiltersKeepTheirPageWithoutCandidates) {
  const PropertyDef author = property("author", PropertyType::relation);
  FilterDraft draft(ViewFilter{"author", F::contains, Json("page-9")}, &author, kToday);
  EXPECT_EQ(draft.input(), FilterInput::relation);
  // The stored page must survive although the draft is given no list of pages to find it in.
  EXPECT_EQ(draft.applied(), (ViewFilter{"author", F::contains, Json("page-9")}));
  // The applied filter carries no value under an operator that needs none, so page-9 must not be
  // saved with it.
  draft.changeOperator(F::isNotEmpty);
  EXPECT_EQ(draft.applied(), (ViewFilter{"author", F::isNotEmpty, std::nullopt}));
}

TEST(FilterDraft, ReadsOnlyDaysAtTheStartOfAText) {
  EXPECT_EQ(FilterDraft::parseIsoDate(Json("2026-02-03")), QDate(2026, 2, 3));
  // The day is read from the text without converting the time zone: 23:00 UTC stays 3 February
  // even where the local date is already the 4th.
  EXPECT_EQ(FilterDraft::parseIsoDate(Json("2026-02-03T23:00:00Z")), QDate(2026, 2, 3));
  EXPECT_FALSE(FilterDraft::parseIsoDate(Json("26-02-03")).has_value());
  EXPECT_FALSE(FilterDraft::parseIsoDate(Json(20260203)).has_value());
  EXPECT_FALSE(FilterDraft::parseIsoDate(std::nullopt).has_value());
}

class ArrangementRulesTest : public ::testing::Test {
 protected:
  ArrangementRulesTest() {
    // The options name "state" as their property, which is the uid of the member called genre.
    PropertyOption a{"o-a", "state", "A", std::nullopt, std::nullopt, "a"};
    PropertyOption b{"o-b", "state", "B", std::nullopt, std::nullopt, "b"};
    // The property members are initialised before the constructor body runs, so the schema can be
    // put together from them here.
    schema = CollectionSchema({a, b}, {genre, done, link, pages, odd}, {});
  }
  PropertyDef genre = property("state", PropertyType::select);
  PropertyDef done = property("done", PropertyType::checkbox);
  // The relation and the unsupported property are in the schema to show that neither is offered
  // for sorting or grouping.
  PropertyDef link = property("link", PropertyType::relation);
  PropertyDef pages = property("pages", PropertyType::number);
  PropertyDef odd = property("odd", PropertyType::unsupported);
  CollectionSchema schema;
};

std::vector<std::string> uids(const std::vector<PropertyDef>& properties) {
  std::vector<std::string> out;
  for (const auto& p : properties) out.push_back(p.uid);
  return out;
}

TEST_F(ArrangementRulesTest, SortsOfferWhatIsNotSortedUpToThree) {
  std::vector<ViewSort> sorts;
  EXPECT_TRUE(SortRules::titleOffered(sorts));
  // What can be added follows the schema's order, without the relation and unsupported properties
  // and without what is already sorted.
  EXPECT_EQ(uids(SortRules::addable(sorts, schema)), (std::vector<std::string>{"state", "done", "pages"}));
  // The rules return a new list instead of changing the one passed in, so each result is assigned
  // back.
  sorts = SortRules::added(sorts, "title");
  sorts = SortRules::added(sorts, "pages");
  EXPECT_FALSE(SortRules::titleOffered(sorts));
  EXPECT_EQ(uids(SortRules::addable(sorts, schema)), (std::vector<std::string>{"state", "done"}));
  // The index is the place in the sort list, so 1 is pages. Added sorts start ascending, and the
  // flip sets the flag that means descending.
  sorts = SortRules::flipped(sorts, 1);
  EXPECT_EQ(sorts, (std::vector<ViewSort>{{"title", false}, {"pages", true}}));
  EXPECT_TRUE(SortRules::canAdd(sorts));
  // This is the third sort, which reaches the limit; removing one below makes room again.
  sorts = SortRules::added(sorts, "done");
  EXPECT_FALSE(SortRules::canAdd(sorts));
  sorts = SortRules::removed(sorts, 0);
  EXPECT_EQ(sorts, (std::vector<ViewSort>{{"pages", true}, {"done", false}}));
  EXPECT_TRUE(SortRules::canAdd(sorts));
}

TEST_F(ArrangementRulesTest, GroupsListTheirKeysMoveAndHide) {
  EXPECT_EQ(uids(GroupRules::groupable(schema)), (std::vector<std::string>{"state", "done"}));
  // The saved order and hidden keys belong to the old property, so choosing another one clears
  // both: "true" and "false" are no keys of state. The last flag is kept.
  BoardGroupConfig byState = GroupRules::chosen(BoardGroupConfig{"done", {"true"}, {"false"}, true}, "state");
  EXPECT_EQ(byState, (BoardGroupConfig{"state", {}, {}, true}));
  // The empty key is the group of entries without an option and comes last by default. A checkbox
  // has no such group, only false and then true.
  EXPECT_EQ(GroupRules::groupKeys(byState, genre, schema), (std::vector<std::string>{"o-a", "o-b", ""}));
  EXPECT_EQ(GroupRules::groupKeys(BoardGroupConfig{"done"}, done, schema),
            (std::vector<std::string>{"false", "true"}));
  // The first cannot move up nor the last down.
  EXPECT_FALSE(GroupRules::moved(byState, genre, schema, "o-a", -1).has_value());
  EXPECT_FALSE(GroupRules::moved(byState, genre, schema, "", +1).has_value());
  // Moving works on the full key list, not just the saved order, which is empty here: the empty
  // key goes from place 2 to 1, and all three keys are then saved.
  const auto moved = GroupRules::moved(byState, genre, schema, "", -1);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->order, (std::vector<std::string>{"o-a", "", "o-b"}));
  // Saved keys of deleted options drop out; new options follow the saved.
  BoardGroupConfig saved{"state", {"gone", "o-b"}, {}, false};
  // "gone" has no option any more and is skipped, o-b keeps its saved first place, o-a follows as
  // unsaved, and the empty key ends the list.
  EXPECT_EQ(GroupRules::groupKeys(saved, genre, schema), (std::vector<std::string>{"o-b", "o-a", ""}));
  // Hiding twice keeps one entry; showing removes it.
  BoardGroupConfig hidden = GroupRules::withVisible(GroupRules::withVisible(byState, "o-b", false), "o-b", false);
  EXPECT_EQ(hidden.hidden, (std::vector<std::string>{"o-b"}));
  EXPECT_TRUE(GroupRules::withVisible(hidden, "o-b", true).hidden.empty());
}

}  // namespace
}  // namespace vellumo
