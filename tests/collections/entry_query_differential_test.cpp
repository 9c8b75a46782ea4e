// The compiled view query against a plain evaluation of the same filters:
// random collections, values and filter sets; the database must select
// exactly the entries the in-memory reading of each filter selects.
#include <gtest/gtest.h>

#include <QtCore/QDate>

#include <functional>
#include <random>
#include <set>

#include "support/scoped_time_zone.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

using Json = nlohmann::ordered_json;
constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kDay0 = 1767225600000;  // 2026-01-01 00:00 UTC

// What the test wrote for one entry and property: the plain form of the
// value the in-memory reading uses.
struct Stored {
  // The words below hold only lower-case letters and signs, so a plain comparison needs no case
  // folding.
  std::string text;                   // text (lower-case ASCII by construction)
  double number = 0;
  // One uid for a select, and none to three for a multi-select.
  std::vector<std::string> optionUids;
  bool checked = false;
  std::int64_t dateMs = 0;
  bool hasTime = false;
  std::string linkTo;
};

// Writes random values twice, into the database and into a plain map, and later asks both the same
// question. A difference points at the compiled query or at the reading in this test, so a change
// to a filter rule has to be made in both.
class EntryQueryDifferentialTest : public ViewQueryTest {
 protected:
  // Local days are UTC days here; other zones have tests of their own.
  ScopedTimeZone utc{"UTC"};

  void SetUp() override {
    ViewQueryTest::SetUp();
    // Sets now to 6 January 2026, 01:00 UTC, in the middle of the ten days from which the dates
    // are drawn.
    clock.setMs(kDay0 + 5 * kDayMs + 3600000);
  }

  // The fixed seed makes the same build repeat the same cases. An added or removed pick() shifts
  // all cases that follow it.
  std::mt19937 random{20261218};
  // Gives 0 to n - 1; n must be above zero, as it is the divisor.
  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  // Several words carry the LIKE signs % and _ or a backslash. An unescaped search for a_b would
  // also find a%b and aab, which the plain reading rejects, so missing escapes show up as a
  // difference.
  std::string word() {
    static const char* const kWords[] = {"ab", "ba", "a%b", "a_b", "abc", "b", "c\\d", "aab"};
    return kWords[pick(8)];
  }
};

// A byte search without pattern signs, so % and _ stand for themselves.
bool containsText(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

TEST_F(EntryQueryDifferentialTest, CompiledFiltersSelectWhatAPlainReadingSelects) {
  // Uids are handed out from one counter, 26 per round (a collection and its 25 entries), so
  // rounds never share one.
  int collectionNumber = 100;
  int checkedCases = 0;
  for (int round = 0; round < 40; ++round) {
    const std::string collection = pageUid(collectionNumber++);
    insertCollection(collection, "C");
    const auto textProp = addProperty(collection, "T", PropertyType::text);
    const auto numberProp = addProperty(collection, "N", PropertyType::number);
    const auto selectProp = addProperty(collection, "S", PropertyType::select);
    const auto multiProp = addProperty(collection, "M", PropertyType::multiSelect);
    const auto boxProp = addProperty(collection, "B", PropertyType::checkbox);
    const auto dateProp = addProperty(collection, "D", PropertyType::date);
    const auto relProp = addProperty(collection, "R", PropertyType::relation, {}, false, people);
    std::vector<std::string> selectOptions, multiOptions;
    std::set<std::string> deletedOptions;
    for (int i = 0; i < 3; ++i) {
      // The third option of each property is deleted, but entries may still hold it and filters
      // may still name it.
      const bool deleted = i == 2;
      selectOptions.push_back(addOption(selectProp, "s" + std::to_string(i), deleted).uid);
      multiOptions.push_back(addOption(multiProp, "m" + std::to_string(i), deleted).uid);
      if (deleted) deletedOptions.insert({selectOptions.back(), multiOptions.back()});
    }
    // One live page and one in the trash, so links to both kinds are tried.
    const std::vector<std::string> targets = {target, trashedTarget};

    std::map<std::string, std::map<std::string, Stored>> stored;  // entry -> property -> value
    std::vector<std::string> entries;
    for (int e = 0; e < 25; ++e) entries.push_back(pageUid(collectionNumber++));
    for (const auto& uid : entries) insertEntry(uid, collection);
    write([&](SqlSession& s) {
      for (const auto& uid : entries) {
        auto& values = stored[uid];
        // About a quarter of the entries get no value. The key enters the map only inside these
        // branches, and its presence is what later tells a value from none.
        if (pick(4)) {
          values["T"].text = word();
          repository->setValue(s, uid, textProp, TextValue{InlineContent::fromText(values["T"].text)});
        }
        if (pick(4)) {
          // Runs from -3 to 3.5 in steps of a half. Halves are exact in binary, so comparing with
          // == is sound here.
          values["N"].number = pick(7) - 3 + (pick(2) ? 0.5 : 0.0);
          repository->setValue(s, uid, numberProp, NumberValue{values["N"].number});
        }
        if (pick(4)) {
          values["S"].optionUids = {selectOptions[pick(3)]};
          repository->setValue(s, uid, selectProp, SelectValue{values["S"].optionUids[0]});
        }
        if (pick(4)) {
          std::vector<std::string> chosen;
          for (const auto& option : multiOptions) {
            if (pick(2)) chosen.push_back(option);
          }
          // May be empty: the entry then has a value without options, which has to count as empty
          // just like a missing one.
          values["M"].optionUids = chosen;
          repository->setValue(s, uid, multiProp, MultiSelectValue(chosen));
        }
        if (pick(4)) {
          // False is written as well, so unticked and never set are both present in the data.
          values["B"].checked = pick(2) == 0;
          repository->setValue(s, uid, boxProp, CheckboxValue{values["B"].checked});
        }
        if (pick(4)) {
          auto& d = values["D"];
          d.hasTime = pick(2) == 0;
          // Days 1 to 10 January, at midnight or, with a time, at a full hour of that day.
          d.dateMs = kDay0 + pick(10) * kDayMs + (d.hasTime ? pick(24) * 3600000 : 0);
          const DateText::Instant instant{std::chrono::milliseconds(d.dateMs)};
          repository->setValue(s, uid, dateProp, DateValue::absolute(instant, std::nullopt, d.hasTime));
        }
        if (pick(3) == 0) {
          values["R"].linkTo = targets[pick(2)];
          repository->addRelationLink(s, uid, relProp.uid, values["R"].linkTo);
        }
      }
    });

    const std::map<std::string, std::string> uidOf = {{"T", textProp.uid}, {"N", numberProp.uid},
                                                      {"S", selectProp.uid}, {"M", multiProp.uid},
                                                      {"B", boxProp.uid}, {"D", dateProp.uid},
                                                      {"R", relProp.uid}};
    for (int set = 0; set < 50; ++set, ++checkedCases) {
      std::vector<ViewFilter> filters;
      // Runs parallel to filters: the test at an index is the plain reading of the filter at the
      // same index.
      std::vector<std::function<bool(const std::map<std::string, Stored>&)>> tests;
      const int count = 1 + pick(3);
      for (int f = 0; f < count; ++f) {
        static const char* const kKeys[] = {"T", "N", "S", "M", "B", "D", "R"};
        const std::string key = kKeys[pick(7)];
        // The captured key is copied, since the tests are called after this iteration has ended.
        // The at helper throws without a value, so has is asked first wherever it is used.
        const auto has = [key](const std::map<std::string, Stored>& v) { return v.count(key) > 0; };
        const auto at = [key](const std::map<std::string, Stored>& v) -> const Stored& { return v.at(key); };
        // The operator is only a start value that the branches below set. A text filter keeps its
        // word even with isEmpty, so the query must give the same result with that extra value
        // present.
        ViewFilter filter{uidOf.at(key), FilterOp::isEmpty, std::nullopt};
        std::function<bool(const std::map<std::string, Stored>&)> test;
        if (key == "T") {
          const std::string w = word();
          filter.value = Json(w);
          switch (pick(5)) {
            case 0: filter.op = FilterOp::contains;
              test = [=](const auto& v) { return has(v) && containsText(at(v).text, w); }; break;
            // An entry without text is selected too, as it does not contain the word.
            case 1: filter.op = FilterOp::notContains;
              test = [=](const auto& v) { return !has(v) || !containsText(at(v).text, w); }; break;
            case 2: filter.op = FilterOp::equals; test = [=](const auto& v) { return has(v) && at(v).text == w; }; break;
            case 3: filter.op = FilterOp::startsWith;
              test = [=](const auto& v) { return has(v) && at(v).text.starts_with(w); }; break;
            default: filter.op = FilterOp::isEmpty; test = [=](const auto& v) { return !has(v); }; break;
          }
        } else if (key == "N") {
          const double n = pick(7) - 3 + (pick(2) ? 0.5 : 0.0);
          // The same number goes in either as a JSON number or as text such as 0.500000, and both
          // forms must select the same entries.
          filter.value = pick(2) ? Json(n) : Json(std::to_string(n));
          switch (pick(5)) {
            case 0: filter.op = FilterOp::equals; test = [=](const auto& v) { return has(v) && at(v).number == n; }; break;
            // A missing number counts as different from n, while the ordered comparisons below
            // need a value.
            case 1: filter.op = FilterOp::notEquals; test = [=](const auto& v) { return !has(v) || at(v).number != n; }; break;
            case 2: filter.op = FilterOp::greaterThan; test = [=](const auto& v) { return has(v) && at(v).number > n; }; break;
            case 3: filter.op = FilterOp::lessOrEqual; test = [=](const auto& v) { return has(v) && at(v).number <= n; }; break;
            default: filter.op = FilterOp::isNotEmpty; test = [=](const auto& v) { return has(v); }; break;
          }
        } else if (key == "S" || key == "M") {
          const auto& options = key == "S" ? selectOptions : multiOptions;
          const std::string option = options[pick(3)];
          filter.value = Json(option);
          // Deleted options are not left out here: a filter that names a deleted option still
          // finds the entries holding it.
          const auto holds = [=](const auto& v) {
            return has(v) && std::find(at(v).optionUids.begin(), at(v).optionUids.end(), option) !=
                                 at(v).optionUids.end();
          };
          // For emptiness only options that still exist count. An entry with m2 alone is empty,
          // one with m0 and m2 is not.
          const auto live = [=](const auto& v) {
            if (!has(v)) return false;
            for (const auto& o : at(v).optionUids) {
              if (!deletedOptions.count(o)) return true;
            }
            return false;
          };
          switch (pick(3)) {
            case 0: filter.op = key == "S" ? FilterOp::equals : FilterOp::contains; test = holds; break;
            case 1: filter.op = key == "S" ? FilterOp::notEquals : FilterOp::notContains;
              test = [=](const auto& v) { return !holds(v); }; break;
            default: filter.op = FilterOp::isEmpty; test = [=](const auto& v) { return !live(v); }; break;
          }
        } else if (key == "B") {
          const bool checked = pick(2) == 0;
          filter.op = checked ? FilterOp::checked : FilterOp::unchecked;
          // A missing value reads as unticked, so the unchecked filter also selects entries that
          // never had one.
          test = [=](const auto& v) { return (has(v) && at(v).checked) == checked; };
        } else if (key == "D") {
          const int day = pick(10);
          filter.value = Json(QDate(2026, 1, 1).addDays(day).toString(Qt::ISODate).toStdString());
          // The day is a half-open range. For day 3 it runs from 4 January 00:00 up to, but not
          // including, 5 January 00:00, so an entry at 23:00 on the 4th equals that day.
          const std::int64_t start = kDay0 + day * kDayMs, end = start + kDayMs;
          switch (pick(4)) {
            case 0: filter.op = FilterOp::equals;
              test = [=](const auto& v) { return has(v) && at(v).dateMs >= start && at(v).dateMs < end; }; break;
            case 1: filter.op = FilterOp::before; test = [=](const auto& v) { return has(v) && at(v).dateMs < start; }; break;
            case 2: filter.op = FilterOp::onOrAfter; test = [=](const auto& v) { return has(v) && at(v).dateMs >= start; }; break;
            default: filter.op = FilterOp::isEmpty; test = [=](const auto& v) { return !has(v); }; break;
          }
        } else {
          const bool any = pick(2) == 0;
          const std::string live = target;
          if (any) {
            filter.op = FilterOp::isNotEmpty;
            // A link whose target is in the trash does not make the relation non-empty.
            test = [=](const auto& v) { return has(v) && at(v).linkTo == live; };
          } else {
            const std::string to = targets[pick(2)];
            filter.op = FilterOp::contains;
            filter.value = Json(to);
            // Asking for the trashed page selects nothing, even where an entry links to it.
            test = [=](const auto& v) { return has(v) && at(v).linkTo == to && to == live; };
          }
        }
        filters.push_back(filter);
        tests.push_back(test);
      }
      std::vector<std::string> expected;
      for (const auto& uid : entries) {
        const auto& values = stored[uid];
        // Filters combine with and: one failing test leaves the entry out.
        if (std::all_of(tests.begin(), tests.end(), [&](const auto& t) { return t(values); })) expected.push_back(uid);
      }
      const EntryQuery query{collection, filters, std::nullopt};
      const auto got = run([=, this](SqlSession& s) { return repository->entryUids(s, query); });
      // Compares the order too, so the query has to return the entries as they were inserted. The
      // message gives the round, the set and the filters as JSON, enough to find the failing case
      // again.
      ASSERT_EQ(got, expected) << "collection " << round << ", filter set " << set << ": "
                               << CollectionViewConfig{{}, filters, {}, {}, "none", false}.toJson();
    }
  }
  // 40 rounds of 50 filter sets each; shows that the loops really ran in full.
  EXPECT_EQ(checkedCases, 2000);
}

}  // namespace
}  // namespace vellumo::testing
