// The pages store and the collection store together, with nothing faked
// between them: a new collection gets its first view from the collection
// store; the trash purge takes a collection's schema, the pairs and inbound
// relations of other collections and every mirrored link, tombstoning each
// removed row; maintenance purges by local calendar days and sweeps files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "model/collections/property_config.h"
#include "model/collections/relation_values.h"
#include "store/collections/collection_repository.h"
#include "store/pages/create_collection_page.h"
#include "store/maintenance/database_maintenance.h"
#include "store/collections/edit_collection_schema.h"
#include "store/write/page_op_exception.h"
#include "store/write/purge_cutoff.h"
#include "store/maintenance/purge_deleted_schema.h"
#include "store/purge_trash_fixture.h"
#include "store/collections/relation_editor.h"
#include "store/maintenance/remove_attachments.h"
#include "store/collections/schema_purge_store.h"
#include "store/sqlite_cli.h"
#include "support/scoped_time_zone.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using SyncedRow = std::pair<std::string, std::string>;  // entity, uid

constexpr std::int64_t kHourMs = 3600000;
constexpr std::int64_t kDayMs = 24 * kHourMs;

// The synced tables and the entity their rows are reported and tombstoned as.
constexpr std::pair<const char*, const char*> kSyncedTables[] = {
    {"pages", "page"},
    {"blocks", "block"},
    {"property_values", "property_value"},
    {"relation_links", "relation_link"},
    {"properties", "property"},
    {"property_options", "property_option"},
    {"views", "view"},
    {"attachments", "attachment"},
};

// The real schema purge, after the recording one, which proves the pages
// still exist when the schema goes.
class RecordedSchemaPurge final : public CollectionSchemaPurge {
 public:
  // Keeps references and owns neither purge, so both must outlive this object.
  RecordedSchemaPurge(const CollectionSchemaPurge& record, const CollectionSchemaPurge& purge)
      : record_(record), purge_(purge) {}
  // Forwards the same session and uids to both, the recorder first, while the schema rows are
  // still there. An exception from the recorder would keep the real purge from running.
  void purgeCollectionSchema(SqlSession& session, const std::vector<std::string>& collectionUids) const override {
    record_.purgeCollectionSchema(session, collectionUids);
    purge_.purgeCollectionSchema(session, collectionUids);
  }

 private:
  const CollectionSchemaPurge& record_;
  const CollectionSchemaPurge& purge_;
};

// Puts the real collection store and schema purge on top of the trash fixture, which supplies the
// pages, the unit of work, the clock and the sync sink. The helpers wait for their task to finish,
// so a test can write, then read the result on its next line. Database state is read in two ways:
// through a session, or from the file with the command-line tool.
class StoreIntegrationTest : public testing::PurgeTrashTest {
 protected:
  void SetUp() override {
    // The base goes first because the lines below dereference the context, stamps and unit of work
    // that it sets up.
    PurgeTrashTest::SetUp();
    collections = std::make_unique<CollectionRepository>(*context, *stamps);
    schema = std::make_unique<EditCollectionSchema>(*collections, *unitOfWork);
    schemaPurge = std::make_unique<SchemaPurgeStore>(*context);
    recordedPurge = std::make_unique<RecordedSchemaPurge>(schemas, *schemaPurge);
    // Replaces the fixture's purge with one that reaches the real schema purge through the
    // recorder, so a test can check both the calls and their effect on the rows.
    purge = makePurge(*recordedPurge);
    createCollection = std::make_unique<CreateCollectionPage>(*pages, *unitOfWork, *collections);
  }

  // For a relation, `target` is the uid of the collection it points to. With `createPair` left
  // true, the target collection also gets a mirror property, whose uid the returned config holds;
  // with false the relation stays one-way.
  PropertyDef addProperty(const Page& collection, const std::string& name, PropertyType type,
                          std::optional<std::string> target = std::nullopt, bool createPair = true) {
    return awaitTask(schema->addProperty(collection.uid, name, type, {}, createPair, std::move(target)));
  }
  // Runs `fn` as one unit of work under the "collections" label and gives back its result. The
  // wait also lets callers capture their locals by reference.
  template <typename F>
  auto write(F fn) {
    return awaitTask(unitOfWork->runLabelled("collections", std::move(fn)));
  }
  // Goes through the editor instead of writing link rows directly, because the editor also keeps
  // the mirror links of a paired property in step.
  void setTargets(const Page& entry, const PropertyDef& property, const std::vector<std::string>& targets) {
    write([&](SqlSession& s) { RelationEditor(*collections).setTargets(s, entry.uid, property, targets); });
  }
  // Gives the targets in the order the repository lists them, which the tests compare too. It
  // works from either side of a pair, given the page and the property on that side.
  std::vector<std::string> linkTargets(const Page& from, const std::string& propertyUid) {
    std::vector<std::string> uids;
    for (const RelationLink& link : run([&](SqlSession& s) { return collections->linksFrom(s, from.uid, propertyUid); })) {
      uids.push_back(link.toPageUid);
    }
    return uids;
  }
  // Every row of every synced table.
  std::set<SyncedRow> syncedRows() {
    return run([](SqlSession& s) {
      std::set<SyncedRow> rows;
      for (const auto& [table, entity] : kSyncedTables) {
        // A table name cannot be a bound parameter, so it is joined into the SQL from the constant
        // list. The pair stores the entity name, not the table name, so that the result can be
        // compared directly with tombstoned().
        for (const SqlRow& row : s.select(std::string("SELECT uid FROM ") + table)) rows.emplace(entity, row.text("uid"));
      }
      return rows;
    });
  }
  // Gives the tombstones in the same entity and uid form as syncedRows(). Being a set, it shows
  // which rows were tombstoned but not how often.
  std::set<SyncedRow> tombstoned() {
    return run([](SqlSession& s) {
      std::set<SyncedRow> rows;
      for (const SqlRow& row : s.select("SELECT entity, uid FROM sync_tombstones")) {
        rows.emplace(row.text("entity"), row.text("uid"));
      }
      return rows;
    });
  }
  // Reads through the separate sqlite3 tool, so it sees what has been committed to the file. Text
  // is all it returns, which is why numbers are compared as strings.
  std::string scalar(const std::string& sql) { return testing::cliScalar(file(), sql); }

  std::unique_ptr<CollectionRepository> collections;
  std::unique_ptr<EditCollectionSchema> schema;
  std::unique_ptr<SchemaPurgeStore> schemaPurge;
  // Holds a reference to schemaPurge, so it is declared after it and destroyed before it.
  std::unique_ptr<RecordedSchemaPurge> recordedPurge;
  std::unique_ptr<CreateCollectionPage> createCollection;
};

TEST_F(StoreIntegrationTest, ANewCollectionComesWithItsFirstTableView) {
  const Page parent = makePage("parent");
  // Drops the report of the parent page, so that the list checked below holds just what creating
  // the collection reported.
  sink.clear();
  const Page collection = awaitTask(createCollection->create("All", parent.uid));
  EXPECT_TRUE(collection.isCollection());
  EXPECT_EQ(collection.parentUid, parent.uid);

  const std::vector<CollectionView> views = run([&](SqlSession& s) { return collections->viewsOf(s, collection.uid); });
  ASSERT_EQ(views.size(), 1u);
  const CollectionView& view = views.front();
  EXPECT_EQ(view.name, "All");
  EXPECT_EQ(view.type, ViewType::table);
  EXPECT_EQ(view.config, CollectionViewConfig::empty());
  EXPECT_EQ(view.deletedAt, std::nullopt);
  // The query needs no WHERE because the database holds a single view at this point.
  EXPECT_EQ(scalar("SELECT updated_at FROM views"), std::to_string(clock.nowMs()));
  EXPECT_GT(view.hlc, collection.hlc);  // stamped after the page, from the same source
  // Compares the stored text itself, so the order of the keys and the written-out defaults count
  // as well as the values.
  EXPECT_EQ(scalar("SELECT config FROM views"),
            R"({"properties":[],"filters":[],"sorts":[],"group":null,"cardPreview":"none","wrapCells":false})");
  // The order matters: the page is reported before the view that belongs to it.
  EXPECT_EQ(sink.reports(), (std::vector<testing::RecordingSyncSink::Report>{{"page", {collection.uid}},
                                                                           {"view", {view.uid}}}));

  // A refused creation leaves neither a page nor a view behind.
  const std::int64_t pagesBefore = count("SELECT count(*) AS n FROM pages");
  // The parent here is itself a collection, which is refused. The counts below would show a page
  // or a view written before the refusal and not rolled back.
  EXPECT_THROW(awaitTask(createCollection->create("All", collection.uid)), PageOpException);
  EXPECT_EQ(count("SELECT count(*) AS n FROM pages"), pagesBefore);
  EXPECT_EQ(count("SELECT count(*) AS n FROM views"), 1);
}

// Builds three collections tied together by relations, purges Books, and checks both what is gone
// and what stays. People is joined to Books by a paired relation and Shelves by a one-way
// relation, so the purge has to reach into properties of collections that are not being purged.
TEST_F(StoreIntegrationTest, PurgingACollectionTakesItsSchemaThePairsElsewhereAndEveryLinkWithTombstones) {
  const Page books = awaitTask(createCollection->create("All books"));
  const Page people = awaitTask(createCollection->create("All people"));
  const Page shelves = awaitTask(createCollection->create("All shelves"));
  const Page book = makeEntry(books, "Dune");
  const Page person = makeEntry(people, "Ann");
  const Page shelf = makeEntry(shelves, "Top");
  const PropertyDef genre = addProperty(books, "Genre", PropertyType::select);
  const PropertyDef status = addProperty(books, "Status", PropertyType::status);
  const PropertyDef authors = addProperty(books, "Authors", PropertyType::relation, people.uid);
  // The uid of the mirror property in People. value() throws if the pair was not made, which ends
  // the test here.
  const std::string writtenBy = PropertyConfig::pair(authors.config).value();
  // Passes false for the pair, so Books gets no property for it. The purge must find this relation
  // by its target, as no mirror leads to it.
  const PropertyDef holds = addProperty(shelves, "Holds", PropertyType::relation, books.uid, false);
  const PropertyDef nickname = addProperty(people, "Nickname", PropertyType::text);
  write([&](SqlSession& s) {
    const PropertyOption crime = collections->addOption(s, "Crime", genre.uid);
    collections->setValue(s, book.uid, genre, SelectValue{crime.uid});
    // A value on a page outside Books, in a property that has nothing to do with Books; it has to
    // survive the purge.
    collections->setValue(s, person.uid, nickname,
                          TextValue{BlockText::fromJson(nlohmann::ordered_json::parse(R"([{"t":"Annie"}])"))});
    // Gives Books a second view, so there are four views before the purge: the three first ones
    // and this one.
    collections->addView(s, books.uid, CollectionViewConfig::empty(), "Board", ViewType::list);
  });
  setTargets(book, authors, {person.uid});
  setTargets(shelf, holds, {book.uid});
  saveBlock(book.uid, "paragraph", "desert planet");
  ASSERT_EQ(linkTargets(person, writtenBy), (std::vector<std::string>{book.uid}));
  // Authors gives two links, book to person and the mirror back, and the one-way Holds gives the
  // third.
  ASSERT_EQ(count("SELECT count(*) AS n FROM relation_links"), 3);

  awaitTask(trash->moveToTrash(books.uid));
  // Taken after the move to the trash, so the difference computed later is due to the purge alone.
  const std::set<SyncedRow> before = syncedRows();
  awaitTask(purge->call({books.uid}));
  // Lets a sweep result that is still queued arrive; without this the check for no results could
  // pass too early.
  QCoreApplication::processEvents();
  EXPECT_TRUE(sweep->results.empty());  // the purged pages had no files

  // One call with just the collection's uid: the entry purged along with it is not a collection
  // and has no schema of its own.
  EXPECT_EQ(schemas.calls(), (std::vector<std::vector<std::string>>{{books.uid}}));
  EXPECT_EQ(load(books.uid), std::nullopt);
  EXPECT_EQ(load(book.uid), std::nullopt);
  // Only People's own property is left: the pair of Authors and Shelves'
  // relation into Books went with Books.
  EXPECT_EQ(scalar("SELECT group_concat(uid) FROM properties"), nickname.uid);
  EXPECT_EQ(count("SELECT count(*) AS n FROM relation_links"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_options"), 0);
  // Both the select value on the book and the text value on the person were stored. A result equal
  // to one uid means exactly one row is left, the person's.
  EXPECT_EQ(scalar("SELECT group_concat(page_uid) FROM property_values"), person.uid);
  EXPECT_EQ(count("SELECT count(*) AS n FROM views WHERE collection_uid = '" + books.uid + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM views"), 2);  // the first views of People and Shelves
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE page_uid IN ('" + books.uid + "', '" + book.uid + "')"),
            0);
  // The two index tables must hold as many rows as search_rows, or removing the pages left index
  // entries behind or took too many.
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_words"), count("SELECT count(*) AS n FROM search_rows"));
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_grams"), count("SELECT count(*) AS n FROM search_rows"));

  // Exactly the removed synced rows are tombstoned.
  const std::set<SyncedRow> after = syncedRows();
  std::set<SyncedRow> removed;
  for (const SyncedRow& row : before) {
    if (!after.contains(row)) removed.insert(row);
  }
  // Equality checks both directions: a removed row without a tombstone fails, and so does a
  // tombstone for a row that is still there.
  EXPECT_EQ(tombstoned(), removed);
  // Names rows that must be among the removed ones, because the equality above would also hold if
  // the purge had removed too little and tombstoned just that.
  for (const SyncedRow& expected : std::vector<SyncedRow>{{"page", books.uid},
                                                          {"page", book.uid},
                                                          {"property", genre.uid},
                                                          {"property", status.uid},
                                                          {"property", authors.uid},
                                                          {"property", writtenBy},
                                                          {"property", holds.uid}}) {
    EXPECT_TRUE(removed.contains(expected)) << expected.first << " " << expected.second;
  }
  // The first view of Books and the added Board.
  EXPECT_EQ(std::count_if(removed.begin(), removed.end(), [](const SyncedRow& r) { return r.first == "view"; }), 2);
  EXPECT_EQ(std::count_if(removed.begin(), removed.end(), [](const SyncedRow& r) { return r.first == "relation_link"; }),
            3);
  EXPECT_EQ(std::count_if(removed.begin(), removed.end(), [](const SyncedRow& r) { return r.first == "property_option"; }),
            4);  // Crime and the three status options
  EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
}

// Purges one entry instead of a collection, so the properties stay and just the links at both ends
// of that entry go. Ann is linked to two books and Bob to one, which shows a value that shrinks
// and one that becomes empty.
TEST_F(StoreIntegrationTest, PurgingAnEntryTakesTheMirrorLinkAndLeavesItOutOfTheOtherValue) {
  const Page books = awaitTask(createCollection->create("All books"));
  const Page people = awaitTask(createCollection->create("All people"));
  const Page dune = makeEntry(books, "Dune");
  const Page emma = makeEntry(books, "Emma");
  const Page ann = makeEntry(people, "Ann");
  const Page bob = makeEntry(people, "Bob");
  const PropertyDef authors = addProperty(books, "Authors", PropertyType::relation, people.uid);
  const std::string writtenBy = PropertyConfig::pair(authors.config).value();
  setTargets(dune, authors, {ann.uid, bob.uid});
  setTargets(emma, authors, {ann.uid});
  // Nothing was set on Ann directly; these are the mirror links, in the order in which the books
  // were linked.
  ASSERT_EQ(linkTargets(ann, writtenBy), (std::vector<std::string>{dune.uid, emma.uid}));

  awaitTask(trash->moveToTrash(dune.uid));
  // In the trash the links stay, so a restore would bring them back.
  ASSERT_EQ(linkTargets(ann, writtenBy), (std::vector<std::string>{dune.uid, emma.uid}));
  awaitTask(purge->call({dune.uid}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(sweep->results.empty());  // the purged entry had no files

  EXPECT_EQ(linkTargets(ann, writtenBy), (std::vector<std::string>{emma.uid}));
  EXPECT_TRUE(linkTargets(bob, writtenBy).empty());
  EXPECT_EQ(linkTargets(emma, authors.uid), (std::vector<std::string>{ann.uid}));
  // Dune had links to Ann and Bob, each with a mirror, so 2 x 2 = 4 rows go. Emma's link to Ann
  // and its mirror stay.
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_tombstones WHERE entity = 'relation_link'"), 4);

  // The people's values as the collection screen assembles them.
  const RelationValues::ByPage values = run([&](SqlSession& s) {
    const std::vector<RelationLink> links = collections->relationLinksFrom(s, {ann.uid, bob.uid});
    std::vector<std::string> targetUids;
    for (const RelationLink& link : links) targetUids.push_back(link.toPageUid);
    std::map<std::string, RelationTarget> targets;
    // Targets are keyed by uid, so the order in which the pages come back does not matter. The
    // flags let the assembly tell trashed pages and templates from ordinary entries.
    for (const Page& page : pages->byUids(s, targetUids)) {
      targets[page.uid] = {.page = {page.uid, page.title, page.icon, page.isArchived()}, .trashed = page.isTrashed(),
                           .isTemplate = page.isTemplate};
    }
    return RelationValues::fromLinks(links, collections->propertiesOf(s, people.uid), targets);
  });
  // Bob has no links left and so has no entry at all, not an entry with an empty value.
  EXPECT_EQ(values, (RelationValues::ByPage{{ann.uid, {{writtenBy, RelationValue{{LinkedPage{emma.uid, "Emma"}}}}}}}));
}

// Adds the real maintenance steps to the fixture and runs them under a fixed local time zone. The
// trash cutoff is counted in local calendar days, so the result would otherwise depend on the
// machine's own zone.
class MaintenanceIntegrationTest : public StoreIntegrationTest {
 protected:
  void SetUp() override {
    // Must run first: it creates the purge and the sweep that the steps below are given by
    // reference.
    StoreIntegrationTest::SetUp();
    purgeSchema = std::make_unique<PurgeDeletedSchema>(*context, *unitOfWork);
    removeAttachments = std::make_unique<RemoveAttachments>(*context, *unitOfWork, *sweep);
    maintenance = std::make_unique<DatabaseMaintenance>(*context, *purge, *purgeSchema, *removeAttachments, timers);
  }

  // A member and not a local of SetUp, so the zone is in force from before SetUp until the fixture
  // is destroyed.
  testing::ScopedTimeZone zone{"Europe/Berlin"};
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<PurgeDeletedSchema> purgeSchema;
  std::unique_ptr<RemoveAttachments> removeAttachments;
  std::unique_ptr<DatabaseMaintenance> maintenance;
};

// Places one page just before the cutoff and another just after it, over a stretch that contains
// the spring clock change. It then checks that rows and files follow the same decision.
TEST_F(MaintenanceIntegrationTest, ExpiredTrashGoesByLocalCalendarDaysAcrossTheClockChangeAndOrphanFilesAreSwept) {
  const QTimeZone berlin("Europe/Berlin");
  const std::int64_t now = QDateTime(QDate(2026, 4, 15), QTime(12, 30), berlin).toMSecsSinceEpoch();
  // 30 calendar days back is 16 March 12:30 winter time: 719 hours, not 720.
  const std::int64_t cutoff = QDateTime(QDate(2026, 3, 16), QTime(12, 30), berlin).toMSecsSinceEpoch();
  // Half an hour before the cutoff, so 719.5 hours before now. A rule of 30 times 24 hours would
  // still keep this page, while the calendar rule purges it.
  const std::int64_t expiredAt = cutoff - kHourMs / 2;
  ASSERT_LT(now - expiredAt, 720 * kHourMs);  // not yet 30 days of 24 hours

  clock.setMs(QDateTime(QDate(2026, 3, 1), QTime(9, 0), berlin).toMSecsSinceEpoch());
  const Page old = makePage("old");
  const Page oldChild = makePage("old child", old.uid);
  const Page younger = makePage("younger");
  const Page kept = makePage("kept");
  // One file for each outcome: the first loses its attachment row in the purge, the second keeps
  // its row, and the third has had no row from the start.
  const std::string oldSha(64, 'a'), keptSha(64, 'b'), orphanSha(64, 'c');
  // Attached to the child, not to the page that is moved to the trash, so the file goes only if
  // the purge takes the whole subtree.
  addAttachment("att-old", oldChild.uid, oldSha);
  addAttachment("att-kept", kept.uid, keptSha);
  for (const std::string& sha : {oldSha, keptSha, orphanSha}) writeFile(storedFile(sha + ".png"));

  clock.setMs(expiredAt);
  awaitTask(trash->moveToTrash(old.uid));
  // A day later is 23.5 hours after the cutoff, so this page is in the trash but not yet expired.
  clock.setMs(expiredAt + kDayMs);
  awaitTask(trash->moveToTrash(younger.uid));
  clock.setMs(now);
  // Checks the cutoff on its own first, so that a wrong date calculation is not mistaken for a
  // fault in the purge.
  ASSERT_EQ(purgeCutoffMs(clock), cutoff);

  awaitTask(maintenance->run());
  // The files are removed by the sweeps, so the checks for them below have to wait until both have
  // finished.
  waitForSweeps(2);  // after the purge's commit, and the attachments step's own

  EXPECT_EQ(load(old.uid), std::nullopt);
  EXPECT_EQ(load(oldChild.uid), std::nullopt);
  ASSERT_TRUE(load(younger.uid).has_value());
  EXPECT_TRUE(load(younger.uid)->isTrashed());
  EXPECT_TRUE(load(kept.uid).has_value());
  EXPECT_FALSE(std::filesystem::exists(storedFile(oldSha + ".png")));
  EXPECT_FALSE(std::filesystem::exists(storedFile(orphanSha + ".png")));
  EXPECT_TRUE(std::filesystem::exists(storedFile(keptSha + ".png")));
  EXPECT_EQ(scalar("SELECT group_concat(uid) FROM attachments"), "att-kept");
  EXPECT_TRUE(tombstoned().contains(SyncedRow{"attachment", "att-old"}));
  // No log entry in either area means that no step failed quietly while the rest of the run went
  // on.
  EXPECT_TRUE(log->codes("maintenance").empty());
  EXPECT_TRUE(log->codes("attachments").empty());
}

}  // namespace
}  // namespace vellumo
