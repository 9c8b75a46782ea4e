// Loading a view's rows: pages, decoded values and relation values of the
// selected entries, arranged by the view; large views arranged off the
// calling thread with the same result; the first rows loaded in full before
// the rest, which then gives the same result; failures surface as typed
// ones.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "store/collections/entry_query_service.h"
#include "store/collections/entry_rows.h"
#include "store/pages/page_repository.h"
#include "store/write/app_failure.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

class EntryQueryServiceTest : public ViewQueryTest {
 protected:
  void SetUp() override {
    ViewQueryTest::SetUp();
    pages = std::make_unique<PageRepository>(*context, stamps, clock);
    service = std::make_unique<EntryQueryService>(*db, *pages, *repository);
  }
  EntryQueryResult call(const CollectionViewConfig& config, std::optional<std::string> search = std::nullopt) {
    return awaitTask(service->call(books, config, std::move(search)));
  }
  EntryQueryResult firstRows(const CollectionViewConfig& config, std::size_t rows) {
    return awaitTask(service->firstRows(books, config, std::nullopt, rows));
  }
  static std::vector<std::string> uidsOf(const std::vector<ViewEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.uid);
    return out;
  }

  std::unique_ptr<PageRepository> pages;
  std::unique_ptr<EntryQueryService> service;
};

TEST_F(EntryQueryServiceTest, EntriesCarryTheirDecodedValuesInViewOrder) {
  const auto shelf = addProperty(books, "Shelf", PropertyType::select);
  const auto pagesProp = addProperty(books, "Pages", PropertyType::number);
  const auto author = addProperty(books, "Author", PropertyType::relation, {}, false, people);
  const auto gone = addProperty(books, "Gone", PropertyType::text);
  const auto top = addOption(shelf, "Top");
  const auto low = addOption(shelf, "Low");
  for (int n = 11; n <= 13; ++n) insertEntry(pageUid(n), books, "Book " + std::to_string(n));
  set(pageUid(11), shelf, SelectValue{low.uid});
  set(pageUid(12), shelf, SelectValue{top.uid});
  set(pageUid(11), pagesProp, NumberValue{300});
  set(pageUid(12), pagesProp, NumberValue{120});
  set(pageUid(13), pagesProp, NumberValue{90});
  set(pageUid(13), gone, text("hidden"));
  link(pageUid(12), author, target);
  link(pageUid(12), author, trashedTarget);
  write([&](SqlSession& s) { schema->setPropertyDeletedIn(s, gone.uid, true); });
  // A damaged value is left out of its entry, not a failure.
  run([&](SqlSession& s) {
    s.execute("UPDATE property_values SET value = '{\"n\":' WHERE page_uid = ? AND property_uid = ?",
              {pageUid(13), pagesProp.uid});
  });

  CollectionViewConfig config;
  config.sorts = {{pagesProp.uid, true}};
  config.group = BoardGroupConfig{shelf.uid, {}, {}, false};
  const auto result = call(config);

  EXPECT_EQ(uidsOf(result.entries), (std::vector<std::string>{pageUid(11), pageUid(12), pageUid(13)}));
  EXPECT_EQ(result.pages.size(), 3u);
  EXPECT_EQ(result.pages.at(pageUid(12)).title, "Book 12");
  const auto& second = result.entries[1];
  EXPECT_EQ(second.title, "Book 12");
  ASSERT_EQ(second.values.size(), 3u);
  EXPECT_EQ(second.values.at(shelf.uid), PropertyValue(SelectValue{top.uid}));
  const auto* relation = second.values.at(author.uid).as<RelationValue>();
  ASSERT_NE(relation, nullptr);
  ASSERT_EQ(relation->pages.size(), 1u);  // the trashed target is not shown
  EXPECT_EQ(relation->pages[0].title, "Ann");
  EXPECT_TRUE(result.entries[2].values.empty());
  ASSERT_TRUE(result.groups);
  ASSERT_EQ(result.groups->size(), 3u);
  EXPECT_EQ((*result.groups)[0].key, top.uid);
  EXPECT_EQ((*result.groups)[1].key, low.uid);
  EXPECT_EQ(uidsOf((*result.groups)[2].entries), (std::vector<std::string>{pageUid(13)}));

  // Filters and search narrow the rows the same way.
  config.filters = {ViewFilter{pagesProp.uid, FilterOp::greaterThan, nlohmann::ordered_json(100)}};
  EXPECT_EQ(uidsOf(call(config).entries), (std::vector<std::string>{pageUid(11), pageUid(12)}));
}

// A view of seven books with a number, a select, a text and a relation
// property; every case loads its first rows, then the rest two by two.
TEST_F(EntryQueryServiceTest, FirstRowsThenTheRestGiveTheFullResult) {
  const auto score = addProperty(books, "Score", PropertyType::number);
  const auto shelf = addProperty(books, "Shelf", PropertyType::select);
  const auto note = addProperty(books, "Note", PropertyType::text);
  const auto author = addProperty(books, "Author", PropertyType::relation, {}, false, people);
  const auto top = addOption(shelf, "Top");
  const auto low = addOption(shelf, "Low");
  for (int n = 0; n < 7; ++n) {
    const std::string uid = pageUid(20 + n);
    insertEntry(uid, books, n % 2 ? "Zeta " + std::to_string(n) : "alpha " + std::to_string(n));
    set(uid, score, NumberValue{double((n * 5) % 7)});
    if (n % 3 != 2) set(uid, shelf, SelectValue{n % 3 ? top.uid : low.uid});
    set(uid, note, text("note " + std::to_string(n)));
    if (n % 2 == 0) link(uid, author, target);
  }

  struct Case {
    const char* name;
    std::vector<ViewSort> sorts;
    std::optional<BoardGroupConfig> group;
    std::vector<ViewFilter> filters;
    std::set<std::string> arranging;  // the properties every entry carries at first
  };
  const std::vector<Case> cases = {
      {"stored order", {}, std::nullopt, {}, {}},
      {"number descending", {{score.uid, true}}, std::nullopt, {}, {score.uid}},
      {"grouped by shelf, title order", {{"title", false}}, BoardGroupConfig{shelf.uid, {}, {}, false}, {},
       {shelf.uid}},
      {"by author, then score", {{author.uid, false}, {score.uid, false}}, std::nullopt, {}, {author.uid, score.uid}},
      {"title filter", {{score.uid, false}}, std::nullopt,
       {ViewFilter{"title", FilterOp::startsWith, nlohmann::ordered_json("zeta")}}, {score.uid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CollectionViewConfig config;
    config.sorts = c.sorts;
    config.group = c.group;
    config.filters = c.filters;
    const auto full = call(config);
    ASSERT_GT(full.entries.size(), 2u);

    const auto shared = std::make_shared<const EntryQueryResult>(firstRows(config, 2));
    const EntryQueryResult& partial = *shared;
    EXPECT_FALSE(partial.complete);
    EXPECT_EQ(uidsOf(partial.entries), uidsOf(full.entries));
    ASSERT_EQ(partial.groups.has_value(), full.groups.has_value());
    if (full.groups) {
      ASSERT_EQ(partial.groups->size(), full.groups->size());
      for (std::size_t g = 0; g < full.groups->size(); ++g) {
        EXPECT_EQ((*partial.groups)[g].key, (*full.groups)[g].key);
        EXPECT_EQ(uidsOf((*partial.groups)[g].entries), uidsOf((*full.groups)[g].entries));
      }
    }
    // The first two rows of the view, and of each group, are there in full;
    // the others only with their titles, times and the values they are
    // ordered and grouped by.
    std::set<std::string> leading = {full.entries[0].uid, full.entries[1].uid};
    if (full.groups) {
      for (const auto& group : *full.groups) {
        for (std::size_t i = 0; i < 2 && i < group.entries.size(); ++i) leading.insert(group.entries[i].uid);
      }
    }
    const auto checkEntries = [&](const std::vector<ViewEntry>& shown, const std::vector<ViewEntry>& expected) {
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const ViewEntry& got = shown[i];
        const ViewEntry& want = expected[i];
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.sortKey, want.sortKey);
        EXPECT_EQ(got.editedAt, want.editedAt);
        if (leading.contains(want.uid)) {
          EXPECT_EQ(got.values, want.values) << want.uid;
          EXPECT_TRUE(partial.pages.contains(want.uid)) << want.uid;
          continue;
        }
        EXPECT_FALSE(partial.pages.contains(want.uid)) << want.uid;
        EntryValues arranged;
        for (const auto& [uid, value] : want.values) {
          if (c.arranging.contains(uid)) arranged.insert_or_assign(uid, value);
        }
        EXPECT_EQ(got.values, arranged) << want.uid;
      }
    };
    checkEntries(partial.entries, full.entries);
    if (full.groups) {
      for (std::size_t g = 0; g < full.groups->size(); ++g) {
        checkEntries((*partial.groups)[g].entries, (*full.groups)[g].entries);
      }
    }
    EXPECT_EQ(partial.pages.size(), leading.size());

    // The rest, two entries per read, completes it to the full result.
    int reads = 0;
    const auto completed = awaitTask(service->restOfRows(books, shared, [&] { return ++reads > 0; }, 2));
    EXPECT_EQ(completed, full);
    const std::size_t left = full.entries.size() - leading.size();
    EXPECT_EQ(reads, int((left + 1) / 2));

    // Told to stop after one read of more, it gives back what it has,
    // incomplete.
    if (left > 2) {
      reads = 0;
      const auto stopped = awaitTask(service->restOfRows(books, shared, [&] { return ++reads == 1; }, 2));
      EXPECT_FALSE(stopped.complete);
      EXPECT_EQ(stopped.pages.size(), leading.size() + 2);
    }
  }

  // The entries read with the view's own statement are those of its uids
  // read one by one, in the same order; a uid of another collection is
  // left out.
  for (const auto& filters : {std::vector<ViewFilter>{},
                              {ViewFilter{"title", FilterOp::contains, nlohmann::ordered_json("ALPHA")}}}) {
    const EntryQuery query{books, filters, std::nullopt};
    const auto [selected, byUids] = run([&](SqlSession& s) {
      auto uids = repository->entryUids(s, query);
      uids.insert(uids.begin() + 1, target);
      return std::pair(EntryRows::selected(s, *repository, query), EntryRows::bare(s, books, uids));
    });
    EXPECT_FALSE(selected.empty());
    EXPECT_EQ(selected, byUids);
  }

  // A view that fits in its first rows comes complete, as the full query.
  CollectionViewConfig config;
  config.sorts = {{score.uid, false}};
  const auto whole = std::make_shared<const EntryQueryResult>(firstRows(config, 7));
  EXPECT_TRUE(whole->complete);
  EXPECT_EQ(*whole, call(config));
  EXPECT_EQ(awaitTask(service->restOfRows(books, whole, [] { return true; })), *whole);
}

TEST_F(EntryQueryServiceTest, ManyEntriesAreArrangedOffThreadAlikeAndFailuresAreTyped) {
  const auto score = addProperty(books, "Score", PropertyType::number);
  const auto flag = addProperty(books, "Flag", PropertyType::checkbox);
  const int total = static_cast<int>(EntryQueryService::kMaxArrangedInPlace) + 1;
  std::mt19937 random(3);
  run([&](SqlSession& s) {
    s.transaction([&](SqlSession& t) {
      for (int n = 0; n < total; ++n) {
        const std::string uid = pageUid(1000 + n);
        t.execute("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, "
                  "updated_at, edited_at, hlc) VALUES (?, ?, ?, 'page', ?, 'a0', 1, 1, 1, 'h')",
                  {uid, books, books, "E" + std::to_string(random() % 50)});
        t.execute("INSERT INTO property_values (uid, page_uid, property_uid, value, num_value, updated_at, hlc) "
                  "VALUES (? || 's', ?, ?, ?, ?, 1, 'h')",
                  {uid, uid, score.uid, "{\"n\":" + std::to_string(random() % 100) + ".0}",
                   static_cast<double>(random() % 100)});
        const bool checked = random() % 2 == 0;
        t.execute("INSERT INTO property_values (uid, page_uid, property_uid, value, num_value, updated_at, hlc) "
                  "VALUES (? || 'f', ?, ?, ?, ?, 1, 'h')",
                  {uid, uid, flag.uid, checked ? "{\"c\":true}" : "{\"c\":false}", checked ? 1.0 : 0.0});
      }
    });
  });
  CollectionViewConfig config;
  config.sorts = {{score.uid, false}, {"title", true}};
  config.group = BoardGroupConfig{flag.uid, {}, {}, false};

  const auto large = call(config);  // one more than the calling thread takes
  ASSERT_EQ(large.entries.size(), static_cast<std::size_t>(total));
  // Values are read in slices of pages: every entry of every slice has both.
  for (const auto& entry : large.entries) ASSERT_EQ(entry.values.size(), 2u) << entry.uid;
  const auto direct = run([&](SqlSession& s) {
    return EntryQueryService::load(s, *pages, *repository, EntryQuery{books, {}, std::nullopt});
  });
  const auto expected = arrangeEntries(direct.entries, config, direct.lookup);
  EXPECT_EQ(large.entries, expected.entries);
  EXPECT_EQ(large.groups, expected.groups);

  // Without one entry, the calling thread arranges the rest in the same order.
  const std::string dropped = large.entries[17].uid;
  run([&](SqlSession& s) { s.execute("UPDATE pages SET archived_at = 5 WHERE uid = ?", {dropped}); });
  auto rest = expected.entries;
  rest.erase(rest.begin() + 17);
  EXPECT_EQ(call(config).entries, rest);

  // A database failure is logged and surfaces as the typed query failure.
  run([&](SqlSession& s) { s.execute("DROP TABLE property_values"); });
  const auto logged = log->entries().size();
  try {
    call(config);
    ADD_FAILURE() << "no failure";
  } catch (const StoreQueryFailure& failure) {
    EXPECT_EQ(failure.code(), "query");
  }
  ASSERT_EQ(log->entries().size(), logged + 1);
  EXPECT_TRUE(log->entries().back().starts_with("collections/"));
}

}  // namespace
}  // namespace vellumo::testing
