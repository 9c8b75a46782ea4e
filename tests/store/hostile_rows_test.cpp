// Hostile stored data: rows damaged outside the program (another version, a
// restored backup, a synced row) are written with the real sqlite3 tool, then
// read through the repositories and the watched queries. Nothing may crash,
// the other rows must still arrive, and each damaged row leaves a warning.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "model/properties/property_value.h"
#include "store/collections/collection_repository.h"
#include "store/collections/collection_schema_store.h"
#include "store/collections/edit_collection_schema.h"
#include "store/collections/property_value_store.h"
#include "store/pages/create_page.h"
#include "store/pages/move_page.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_repository.h"
#include "store/pages/pinned_pages.h"
#include "store/sort_key/sort_key.h"
#include "store/write/block_store.h"
#include "store/write/save_blocks.h"
#include "store/sqlite_cli.h"
#include "store/write_path_fixture.h"

namespace vellumo::testing {
namespace {

// A JSON text nested `levels` deep, deep enough to overflow any thread's
// stack if something walked it recursively.
std::string nested(std::size_t levels, const std::string& inner = "1") {
  // The text has levels brackets on each side of inner, so nested(3) gives [[[1]]] and the default
  // inner makes 2 * levels + 1 characters.
  return std::string(levels, '[') + inner + std::string(levels, ']');
}
constexpr std::size_t kDeep = 200000;

// Fixture that damages a closed database file with the tool and reads it back through repositories
// made anew. damage() ends in reopen(), which replaces the database, the context, the unit of work
// and, through build(), the repositories. An object a test made from the earlier ones must not be
// used after that call.
class HostileRowsTest : public WritePathTest {
 protected:
  void SetUp() override {
    // The base goes first: build() dereferences the context, and seed() needs an open database.
    WritePathTest::SetUp();
    build();
    seed();
  }
  // Three top-level pages, the first with three blocks.
  void seed() {
    run([](SqlSession& s) {
      for (const char* uid : {"p1", "p2", "p3"}) {
        // The digit of the uid ends the sort key, so p1, p2 and p3 get a1, a2 and a3 and list in
        // that order.
        s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                  "VALUES (?, 'page', ?, ?, 1, 1, 1, 'h')",
                  {std::string(uid), std::string("Title ") + uid, std::string("a") + uid[1]});
      }
      for (int i = 1; i <= 3; ++i) {
        // Blocks b1 to b3 get the keys a1 to a3, so b2, the row most cases damage, is read at
        // index 1.
        s.execute("INSERT INTO blocks (uid, page_uid, sort_key, depth, type, text, props, created_at, updated_at, hlc) "
                  "VALUES (?, 'p1', ?, 1, 'paragraph', '[{\"t\":\"ok\"}]', '{}', 1, 1, 'h')",
                  {"b" + std::to_string(i), "a" + std::to_string(i)});
      }
    });
  }

  // Makes the stamp source and both repositories from the current context. It must run again
  // whenever the context is replaced, and the stamps come first because both repositories take
  // them.
  void build() {
    stamps = std::make_unique<HlcSource>(sink);
    pages = std::make_unique<PageRepository>(*context, *stamps, clock);
    collections = std::make_unique<CollectionRepository>(*context, *stamps);
  }
  // Starts again from a new database with the seed rows.
  void startOver() {
    // The connection is closed before its files go. The -wal and -shm files must go too, or SQLite
    // could meet a log left from the old database beside the new one; removing a file that does
    // not exist is no error.
    awaitTask(db->closeQuietly());
    for (const char* ending : {"", "-wal", "-shm"}) std::filesystem::remove(file().string() + ending);
    reopen();
    seed();
  }
  // Expects the earlier database to be closed already. The order matters: the context and the unit
  // of work are made from the new database, and build() from the new context.
  void reopen() {
    db = AppDatabase::openInBackground(file());
    context = std::make_unique<StoreContext>(*db, sink, clock);
    unitOfWork = std::make_unique<UnitOfWork>(*db);
    build();
  }
  // Writes `sql` with the sqlite3 tool while the program's connection is
  // closed, then opens the database again, as the next start would. Parts
  // after a line "-- then" run in a run of the tool of their own (one that
  // sees a schema the part before edited).
  void damage(const std::string& sql) {
    awaitTask(db->closeQuietly());
    std::size_t from = 0;
    for (;;) {
      // Without a separator find gives npos, and the text from here to the end runs as the last
      // part.
      const std::size_t then = sql.find("\n-- then\n", from);
      cliScript(file(), sql.substr(from, then == std::string::npos ? std::string::npos : then - from));
      if (then == std::string::npos) break;
      // The separator is 9 characters long with its two line breaks, so the next part starts right
      // after it.
      from = then + 9;
    }
    reopen();
    // Lines logged while closing and reopening are dropped, so warnings() reports what the test's
    // own reads and writes cause.
    log->clear();
  }
  // Gives each warning as area/code in the order logged, for example blocks/unreadable_text. An
  // entry without a code gives the area and a bare slash.
  std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (const auto& entry : log->lines()) {
      if (entry["level"] == "warning") out.push_back(entry["area"].get<std::string>() + "/" + entry.value("code", ""));
    }
    return out;
  }
  std::vector<std::string> uidsOf(const std::vector<Page>& list) {
    std::vector<std::string> uids;
    for (const Page& p : list) uids.push_back(p.uid);
    return uids;
  }
  // Starts a watch and turns the event loop until its first value arrives, for at most ten
  // seconds. On a timeout the expectation fails and the caller gets a default value, so an empty
  // list alone does not prove that the watch delivered.
  template <typename T>
  T awaitWatch(const std::function<WatchSubscription(std::function<void(T)>)>& start) {
    std::optional<T> result;
    // The subscription stays alive while the loop runs. It is declared after result, so it is
    // destroyed first and its callback never outlives the variable it writes to.
    WatchSubscription subscription = start([&](T value) { result = std::move(value); });
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < 10000) QCoreApplication::processEvents();
    EXPECT_TRUE(result.has_value());
    return result.value_or(T{});
  }

  // Replaced by build() on every reopen, together with the two repositories made from it.
  std::unique_ptr<HlcSource> stamps;
  std::unique_ptr<PageRepository> pages;
  std::unique_ptr<CollectionRepository> collections;
};

// Damage to pages and blocks: the page still opens with every block, the
// lists and their watches deliver every page, and each bad row warns once.
TEST_F(HostileRowsTest, DamagedPageAndBlockCellsReadAsDefaults) {
  // check receives what was read after the damage. expectedWarnings is compared as a whole, so an
  // extra, repeated or missing warning fails the case.
  struct Case {
    const char* name;
    std::string sql;
    std::function<void(const Page& p1, const std::vector<Block>& blocks)> check;
    std::vector<std::string> expectedWarnings;
  };
  // Two outcomes are kept apart here. A cell of the wrong kind reads as a default and warns, as
  // the depth 'deep' gives 0; a number out of range is brought to the nearest limit silently, as
  // 99 gives 8 and -4 gives 0. Two bad cells in one row still make one warning.
  const std::vector<Case> cases = {
      {"nested unknown run", "UPDATE blocks SET text = '[{\"x\":" + nested(kDeep) + "}]' WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_EQ(blocks.at(1).text.length(), 0u); },
       {"blocks/unreadable_text"}},
      {"nested props", "UPDATE blocks SET props = '{\"a\":" + nested(kDeep) + "}' WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_TRUE(blocks.at(1).props.empty()); },
       {"blocks/unreadable_props"}},
      {"text of bytes that are not UTF-8",
       "UPDATE blocks SET text = CAST(x'5b7b2274223a22c080227d5d' AS TEXT) WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_EQ(blocks.at(1).text, BlockText()); },
       {"blocks/unreadable_text"}},
      {"text that is not a list", "UPDATE blocks SET text = '{\"t\":\"a\"}' WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_EQ(blocks.at(1).text, BlockText()); },
       {"blocks/unreadable_text"}},
      {"spaced text with escapes and spaced empty props",
       "UPDATE blocks SET text = ' [ {\"m\" : [\"bold\"], \"t\" : \"caf\\u00e9 \\ud83d\\ude00\"} ] ', "
       "props = ' { } ' WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) {
         // The escaped pair d83d de00 is one character: 0x10000 + 0x3d * 0x400 + 0x200 = 0x1F600.
         // The marks stand before the text in the stored run, so the order of the members must not
         // matter.
         EXPECT_EQ(blocks.at(1).text, BlockText({TextRun("caf\u00e9 \U0001F600", {TextMark::bold})}));
         // The kind is checked as well as the emptiness, so an empty value that is not an object
         // would fail.
         EXPECT_TRUE(blocks.at(1).props.is_object() && blocks.at(1).props.empty());
       },
       {}},
      {"text depth", "UPDATE blocks SET depth = 'deep' WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_EQ(blocks.at(1).depth, 0); },
       {"store/unreadable_row"}},
      {"depth beyond the deepest indent", "UPDATE blocks SET depth = 99 WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_EQ(blocks.at(1).depth, 8); }, {}},
      {"negative depth", "UPDATE blocks SET depth = -4 WHERE uid = 'b2'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_EQ(blocks.at(1).depth, 0); }, {}},
      {"text time", "UPDATE pages SET created_at = 'yesterday' WHERE uid = 'p1'",
       [](const Page& p1, const std::vector<Block>&) { EXPECT_EQ(p1.title, "Title p1"); },
       {"store/unreadable_row"}},
      {"real beyond the integer range", "UPDATE pages SET edited_at = 1e300, updated_at = -1e300 WHERE uid = 'p1'",
       [](const Page& p1, const std::vector<Block>&) { EXPECT_EQ(p1.sortKey, "a1"); }, {"store/unreadable_row"}},
      {"null in a required column",
       "PRAGMA writable_schema = ON; "
       "UPDATE sqlite_master SET sql = replace(sql, 'title TEXT NOT NULL', 'title TEXT') WHERE name = 'pages'; "
       "PRAGMA writable_schema = OFF;\n-- then\nUPDATE pages SET title = NULL WHERE uid = 'p1'",
       [](const Page& p1, const std::vector<Block>&) { EXPECT_EQ(p1.title, ""); }, {"store/unreadable_row"}},
      {"number in a block's text column", "UPDATE blocks SET sort_key = 5 WHERE uid = 'b3'",
       [](const Page&, const std::vector<Block>& blocks) {
         // Numbers sort before texts; the key reads as the number's text.
         EXPECT_EQ(blocks.at(0).uid, "b3");
         // b3 was seeded last with the key a3 and now comes first, so this case looks at index 0.
         EXPECT_EQ(blocks.at(0).sortKey, "5");
       },
       {}},
      {"text in a block time", "UPDATE blocks SET created_at = x'00ff' WHERE uid = 'b3'",
       [](const Page&, const std::vector<Block>& blocks) { EXPECT_EQ(blocks.size(), 3u); },
       {"store/unreadable_row"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from new files, so damage to one row cannot show up in the next case.
    startOver();
    damage(c.sql);
    const auto opened = run([](SqlSession& s) {
      return std::make_pair(PageStore::pageByUid(s, "p1"), BlockStore::blocksOfPage(s, "p1"));
    });
    // These two stop the test before the optional is dereferenced and before a check reaches for a
    // block by index.
    ASSERT_TRUE(opened.first.has_value());
    ASSERT_EQ(opened.second.size(), 3u);
    c.check(*opened.first, opened.second);
    // Compared before the lists below are read, since reading the same damaged row again could log
    // further warnings.
    EXPECT_EQ(warnings(), c.expectedWarnings);

    const auto topLevel = run([this](SqlSession& s) { return pages->childrenOf(s, std::nullopt); });
    EXPECT_EQ(uidsOf(topLevel), (std::vector<std::string>{"p1", "p2", "p3"}));
    // No seeded page is archived, so the right answer is an empty list; awaitWatch itself fails if
    // nothing is delivered.
    const auto watched = awaitWatch<std::vector<Page>>([this](std::function<void(std::vector<Page>)> on) {
      return ArchiveQueries::watchRoots(*db, std::move(on));
    });
    EXPECT_TRUE(watched.empty());
  }
}

// A block row without a type name or without a stamp opens, and every later
// save of its page succeeds: it reads as a block of an unknown type, and the
// save gives it a fresh stamp with no base.
TEST_F(HostileRowsTest, ABlockWithoutTypeOrStampIsSavedBack) {
  // The column refuses NULL as declared, so the stored declaration is edited first. The UPDATE
  // that sets the NULL needs a new run of the tool, which reads the edited declaration.
  const std::string nullableStamps =
      "PRAGMA writable_schema = ON; "
      "UPDATE sqlite_master SET sql = replace(sql, 'hlc TEXT NOT NULL', 'hlc TEXT') WHERE name = 'blocks'; "
      "PRAGMA writable_schema = OFF;\n-- then\n";
  struct Case {
    const char* name;
    std::string sql;
    std::string expectedType;
  };
  // An empty type reads as unsupported, while a missing stamp leaves the type as it was.
  const std::vector<Case> cases = {
      {"empty type", "UPDATE blocks SET type = '' WHERE uid = 'b2'", "unsupported"},
      {"no stamp", nullableStamps + "UPDATE blocks SET hlc = NULL WHERE uid = 'b2'", "paragraph"},
      {"neither", nullableStamps + "UPDATE blocks SET hlc = NULL, type = '' WHERE uid = 'b2'", "unsupported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    damage(c.sql);
    std::vector<Block> blocks = run([](SqlSession& s) { return BlockStore::blocksOfPage(s, "p1"); });
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks.at(1).type, c.expectedType);
    HlcSource saveStamps(sink);
    SaveBlocks saver(*context, *unitOfWork, saveStamps);
    // Two saves are needed: the first starts from the damaged row, the second from the block the
    // first one gave back.
    for (const char* typed : {"first", "second"}) {
      SCOPED_TRACE(typed);
      blocks.at(1).text = BlockText({TextRun(typed)});
      const std::vector<Block> saved = awaitTask(saver.call({"p1", {blocks.at(1)}, {}}));
      ASSERT_EQ(saved.size(), 1u);
      // Carries the new stamp into the next save.
      blocks.at(1) = saved.front();
      // Read with the tool, so it shows what reached the file. In SQL a NULL joined with || makes
      // the whole text NULL, so a stamp still missing could not match below.
      const std::string row =
          cliScalar(file(), "SELECT type || '|' || length(hlc) || '|' || plain FROM blocks WHERE uid = 'b2'");
      EXPECT_EQ(row, c.expectedType + "|" + std::to_string(saved.front().hlc.size()) + "|" + typed);
      // The comparison above would also hold with two empty stamps of length 0, so this rules them
      // out.
      EXPECT_FALSE(saved.front().hlc.empty());
    }
  }
}

// The trash list and its watch deliver every group although one row is
// damaged; a damaged page still goes to the trash and comes back.
TEST_F(HostileRowsTest, TrashListAndWatchDeliverTheRest) {
  // Each page is made the root of its own trash group, so three groups are expected.
  run([](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 5, trash_root_uid = uid"); });
  damage("UPDATE pages SET created_at = 'yesterday', updated_at = 'soon' WHERE uid = 'p2'");
  const auto listed = run([](SqlSession& s) { return TrashQueries::groups(s); });
  EXPECT_EQ(listed.size(), 3u);
  const auto watched = awaitWatch<std::vector<TrashGroup>>([this](std::function<void(std::vector<TrashGroup>)> on) {
    return TrashQueries::watchGroups(*db, std::move(on));
  });
  ASSERT_EQ(watched.size(), 3u);
  const auto seen = warnings();
  // The list and the watch both read the damaged row, so the warning may come more than once.
  EXPECT_GE(std::count(seen.begin(), seen.end(), "store/unreadable_row"), 1);
}

// A damaged sort key keeps ordering its row but never bounds a new key:
// creating, moving to the end and pinning keep working, with a warning.
TEST_F(HostileRowsTest, DamagedSortKeysNeverBlockWrites) {
  run([](SqlSession& s) {
    s.execute("INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
              "VALUES ('c1', 'p1', 'page', 'Child', 'a0', 1, 1, 1, 'h')");
  });
  // The rounds share one database. "~~" and "zzzzz!" sort after the seeded keys, "" before them
  // and "a00" between a0 and a1, so the damaged key stands in turn at either end or inside the
  // range.
  for (const char* bad : {"~~", "", "a00", "zzzzz!"}) {
    SCOPED_TRACE(bad);
    // p3 starts with the last top-level key, c1 is the only child of p1, and p3 holds a pin key,
    // so each write below meets a damaged key among its neighbours.
    damage(std::string("UPDATE pages SET sort_key = '") + bad + "' WHERE uid IN ('p3', 'c1'); "
           "UPDATE pages SET favorite_key = '" + bad + "' WHERE uid = 'p3'");
    // The commands are made anew in each round because damage() has replaced the repository and
    // the unit of work. In the first round the last valid top-level key is the a2 of p2, which the
    // new key must pass.
    const Page top = awaitTask(CreatePage(*pages, *unitOfWork).call(std::nullopt, "New"));
    EXPECT_TRUE(SortKey::isValid(top.sortKey));
    EXPECT_GT(top.sortKey, "a2");
    // The only sibling has a damaged key, so there is no valid key to go after.
    const Page child = awaitTask(CreatePage(*pages, *unitOfWork).call(std::string("p1"), "Kid"));
    EXPECT_TRUE(SortKey::isValid(child.sortKey));
    const Page moved = awaitTask(MovePage(*pages, *unitOfWork).call({.pageUid = "p2", .atEnd = true}));
    EXPECT_TRUE(SortKey::isValid(moved.sortKey));
    const Page pinned = awaitTask(SetPinned(*pages, *unitOfWork).call(true, "p1"));
    ASSERT_TRUE(pinned.favoriteKey.has_value());
    EXPECT_TRUE(SortKey::isValid(*pinned.favoriteKey));
    const auto seen = warnings();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "store/unreadable_sort_key"), seen.end());
    // Removes the two new pages, whose valid keys would otherwise take part in the next round.
    run([top, child](SqlSession& s) { s.execute("DELETE FROM pages WHERE uid IN (?, ?)", {top.uid, child.uid}); });
  }
}

// Collection rows: values that cannot be read, configs that cannot be read
// and a damaged property key. Configs keep their stored text until edited.
TEST_F(HostileRowsTest, DamagedCollectionRowsReadAndKeepTheirConfigs) {
  run([](SqlSession& s) { s.execute("UPDATE pages SET kind = 'collection' WHERE uid = 'p1'"); });
  EditCollectionSchema schema(*collections, *unitOfWork);
  // The properties and the view are made through the program, so their rows are sound until
  // damage() changes chosen cells.
  const PropertyDef text = awaitTask(schema.addProperty("p1", "Notes", PropertyType::text, {}, true, std::nullopt));
  const PropertyDef number = awaitTask(schema.addProperty("p1", "Size", PropertyType::number, {}, true, std::nullopt));
  const PropertyDef date = awaitTask(schema.addProperty("p1", "When", PropertyType::date, {}, true, std::nullopt));
  const CollectionView view = awaitTask(unitOfWork->runLabelled("collections", [this](SqlSession& s) {
    return collections->addView(s, "p1", CollectionViewConfig::empty(), "Table", ViewType::table);
  }));
  run([&](SqlSession& s) {
    // The row's uid joins the page and property uids, which keeps the four rows apart.
    const auto put = [&](const PropertyDef& p, const std::string& page, const std::string& value) {
      s.execute("INSERT INTO property_values (page_uid, property_uid, value, num_value, updated_at, hlc, uid) "
                "VALUES (?, ?, ?, 1, 1, 'h', ?)",
                {page, p.uid, value, page + p.uid});
    };
    put(text, "p2", "[{\"t\":\"fine\"}]");
    put(text, "p3", "[{\"t\":\"fine\"}]");
    put(number, "p2", "{\"n\":2}");
    put(date, "p2", "{\"s\":\"2024-01-05\"}");
  });
  // This is well-formed JSON whose properties member is a number, so it parses as text but not as
  // a view config. The kept member lets a later check see that nothing was rewritten.
  const std::string garbage = "{\"properties\": 7, \"kept\": true}";
  // Damages the text value of p3, the number column of the Size value, the date with 50000
  // fraction digits, both configs and the sort key of the date property.
  damage("UPDATE property_values SET value = '[{\"x\":" + nested(kDeep) + "}]' WHERE page_uid = 'p3'; "
         "UPDATE property_values SET num_value = 'abc' WHERE property_uid = '" + number.uid + "'; "
         "UPDATE property_values SET value = '{\"s\":\"2024-01-05T09:30:00." + std::string(50000, '1') +
         "Z\",\"t\":true}' WHERE property_uid = '" + date.uid + "'; "
         "UPDATE views SET config = '" + garbage + "'; "
         "UPDATE properties SET config = '{\"a\":" + nested(kDeep) + "}' WHERE uid = '" + text.uid + "'; "
         "UPDATE properties SET sort_key = '~~' WHERE uid = '" + date.uid + "'");

  const auto values = run([&](SqlSession& s) { return PropertyValueStore::valuesOfPages(s, {"p2", "p3"}); });
  EXPECT_EQ(values.size(), 4u);
  for (const auto& v : values) {
    const PropertyDef& def = v.propertyUid == text.uid ? text : v.propertyUid == number.uid ? number : date;
    const auto parsed = PropertyValue::tryParse(def.type, v.value);
    // The number is not counted as damaged: only its num_value was changed, and its value {"n":2}
    // still parses.
    const bool damaged = v.pageUid == "p3" || v.propertyUid == date.uid;
    EXPECT_EQ(parsed.has_value(), !damaged) << v.value.substr(0, 30);
  }
  const auto seen = warnings();
  // The one warning is for the num_value 'abc'. The values that do not parse are given back as
  // stored text, and it is tryParse that refuses them.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "store/unreadable_row"), 1);

  log->clear();
  const auto views = run([](SqlSession& s) { return CollectionSchemaStore::viewsOf(s, "p1"); });
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].config, CollectionViewConfig::empty());
  const auto properties = run([](SqlSession& s) { return CollectionSchemaStore::propertiesOf(s, "p1"); });
  ASSERT_EQ(properties.size(), 3u);
  // One warning is for the view and one for the text property. The date property's sort key "~~"
  // adds none when it is merely read.
  EXPECT_EQ(warnings(), (std::vector<std::string>{"collections/unreadable_config", "collections/unreadable_config"}));

  // Renaming the view or the property writes the rest and keeps the text.
  awaitTask(unitOfWork->runLabelled("collections", [&](SqlSession& s) {
    // The copy carries the empty config that was read, not the stored text, so a plain write of
    // every field would lose that text.
    CollectionView renamed = views[0];
    renamed.name = "Renamed";
    CollectionSchemaStore(*context).insertView(s, renamed);
    for (const PropertyDef& p : properties) {
      if (p.uid == text.uid) CollectionSchemaStore(*context).updateProperty(s, p.copyWith({.name = "Renamed"}));
    }
  }));
  EXPECT_EQ(cliScalar(file(), "SELECT config FROM views"), garbage);
  EXPECT_EQ(cliScalar(file(), "SELECT name FROM views"), "Renamed");
  // The wrapper {"a":} has 6 characters and the nested list 2 * 200000 + 1, together 400007, so
  // the length shows the text was kept whole.
  EXPECT_EQ(cliScalar(file(), "SELECT length(config) FROM properties WHERE uid = '" + text.uid + "'"),
            std::to_string(2 * kDeep + 7));
  // Editing the config replaces it.
  CollectionViewConfig edited;
  // Differs from the empty config that was read, which makes this write an edit of the config and
  // not just of the name.
  edited.wrapCells = true;
  awaitTask(unitOfWork->runLabelled("collections", [&](SqlSession& s) {
    CollectionView changed = views[0];
    changed.config = edited;
    CollectionSchemaStore(*context).insertView(s, changed);
  }));
  EXPECT_EQ(CollectionViewConfig::decode(cliScalar(file(), "SELECT config FROM views")), edited);

  // A new property goes after the last valid key.
  EditCollectionSchema reopened(*collections, *unitOfWork);
  // Uses an editor made after damage(), since the first one was built on objects that reopen()
  // replaced. The damaged "~~" sorts after the other keys, so it is the one a new last key would
  // otherwise follow.
  const PropertyDef added = awaitTask(reopened.addProperty("p1", "More", PropertyType::text, {}, true, std::nullopt));
  EXPECT_TRUE(SortKey::isValid(added.sortKey));
}

}  // namespace
}  // namespace vellumo::testing
