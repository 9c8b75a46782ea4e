// The remote applier over a real database: every record compared by its
// stamp, ties of converted stamps broken on canonical JSON, parking until
// parents arrive, parked tombstones, and the deleted parents it remembers.
#include <gtest/gtest.h>

#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::kDeviceA;
using testing::kDeviceB;
using testing::kZeroDevice;
using testing::Records;
using testing::stampAt;
using testing::uidOf;
using Json = nlohmann::ordered_json;

// The suite adds nothing to the shared fixture; the cases below rely on its applier, clock, log
// and tables.
class RemoteApplierTest : public testing::ApplyTest {};

// Each row of the table runs the same steps: bring in a local state, clear the log, apply one
// record, then compare outcome, title and log entries. An outcome alone would not show a row that
// was written although the record counted as skipped, so the title is read back as well.
TEST_F(RemoteApplierTest, EachRecordIsComparedWithTheLocalStamp) {
  struct Case {
    const char* name;
    std::optional<SyncChange> before;  // applied first, as the local state
    std::function<SyncChange(const std::string& uid)> record;
    ApplyOutcome outcome;
    std::optional<std::string> title;  // the page's title afterwards; none: no row
    std::vector<std::string> events;   // sync info entries the record logs
  };
  // The second argument of the stamp stays 0, so two stamps made here differ only by wall time and
  // device. With the same wall time and device they are equal, which is what the tie cases need.
  const auto page = [](const std::string& uid, std::int64_t wall, const char* device, const char* title) {
    return Records::page(uid, stampAt(wall, 0, device), title);
  };
  const Json original = Records::pagePayload("same");
  Json reordered = Json::object();
  // Walking the keys backwards gives the same content in another order, because ordered_json keeps
  // the order of insertion. The assertion after it makes sure the two texts really differ; if they
  // did not, the key order case would pass without testing canonical JSON.
  for (auto it = original.crbegin(); it != original.crend(); ++it) reordered[it.key()] = it.value();
  ASSERT_NE(original.dump(), reordered.dump());

  // The empty uid in a local state is filled in by the loop. Equal stamps are settled by their
  // device: from kDeviceA, "one" stays and "two" is skipped as the same write, while under
  // kZeroDevice the payloads are compared, so "b" replaces "a" and "a" loses to "b". Only a tie
  // that was decided between different contents logs an entry.
  const std::vector<Case> cases = {
      {"a newer stamp replaces the row", page("", 100, kDeviceA, "old"),
       [&](const std::string& u) { return page(u, 200, kDeviceB, "new"); }, ApplyOutcome::applied, "new", {}},
      {"an older stamp is skipped", page("", 200, kDeviceB, "kept"),
       [&](const std::string& u) { return page(u, 100, kDeviceA, "stale"); }, ApplyOutcome::skippedOlder, "kept", {}},
      {"an equal stamp is the same write", page("", 100, kDeviceA, "one"),
       [&](const std::string& u) { return page(u, 100, kDeviceA, "two"); }, ApplyOutcome::skippedOlder, "one", {}},
      {"a tie of converted stamps won by the greater text", page("", 100, kZeroDevice, "a"),
       [&](const std::string& u) { return page(u, 100, kZeroDevice, "b"); }, ApplyOutcome::applied, "b",
       {"info tie_applied {entity: page}"}},
      {"a tie of converted stamps kept by the greater local text", page("", 100, kZeroDevice, "b"),
       [&](const std::string& u) { return page(u, 100, kZeroDevice, "a"); }, ApplyOutcome::tieKeptLocal, "b",
       {"info tie_kept_local {entity: page}", "info tie_restamped {records: 1}"}},
      {"a tie with the same payload in another key order", std::nullopt,
       [&](const std::string& u) { return Records::live("page", u, stampAt(100, 0, kZeroDevice), reordered); },
       ApplyOutcome::skippedOlder, "same", {}},
      {"a tie where the remote side deletes", page("", 100, kZeroDevice, "live"),
       [&](const std::string& u) { return Records::deletion("page", u, stampAt(100, 0, kZeroDevice)); },
       ApplyOutcome::applied, std::nullopt, {"info tie_applied {entity: page}"}},
      {"a remote deletion beats nothing older", page("", 100, kDeviceA, "live"),
       [&](const std::string& u) { return Records::deletion("page", u, stampAt(300, 0, kDeviceB)); },
       ApplyOutcome::applied, std::nullopt, {}},
      {"a late update loses against the tombstone", std::nullopt,
       [&](const std::string& u) { return page(u, 100, kDeviceA, "late"); }, ApplyOutcome::skippedOlder,
       std::nullopt, {}},
  };
  // All cases share one database, so each takes a uid of its own; otherwise a tombstone or parked
  // record of one case would decide the next.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uid = uidOf(++n);
    // The prepared record is const and has no uid yet, so a copy gets the uid of this round before
    // it is applied.
    if (c.before) {
      SyncChange before = *c.before;
      before.uid = uid;
      ASSERT_EQ(applyOne(before), ApplyOutcome::applied);
    } else if (std::string(c.name).find("key order") != std::string::npos) {
      // This branch is picked by the words "key order" in the case's name. Under another name the
      // case would fall into the branch below, get a deletion at 200 instead of a row, and fail on
      // its expected title "same".
      ASSERT_EQ(applyOne(Records::live("page", uid, stampAt(100, 0, kZeroDevice), original)), ApplyOutcome::applied);
    } else {
      // The deletion finds no row and is parked with stamp 200. The live record at 50 then loses
      // against it, and so does the case's own record at 100, which is why no row and no title
      // exist at the end.
      ASSERT_EQ(applyOne(Records::deletion("page", uid, stampAt(200, 0, kDeviceB))), ApplyOutcome::parked);
      ASSERT_EQ(applyOne(Records::page(uid, stampAt(50, 0, kDeviceA), "first")), ApplyOutcome::skippedOlder);
    }
    // Preparing the state may log entries too; clearing them leaves just those of the record under
    // test.
    log->clear();
    EXPECT_EQ(applyOne(c.record(uid)), c.outcome);
    EXPECT_EQ(title(uid), c.title);
    EXPECT_EQ(syncCodes(), c.events);
    expectIntact(c.name);
  }
}

// "zeta" is the greater text, so the local row survives the tie. Keeping the old stamp would let
// the same tie come up again wherever "alpha" is held under it, so the row gets a fresh, later
// stamp of this device and goes to the outbox for the others to take over.
TEST_F(RemoteApplierTest, ATieKeptLocallyIsRestampedAndQueued) {
  const std::string uid = uidOf(1);
  const std::string zero = stampAt(100, 0, kZeroDevice);
  ASSERT_EQ(applyOne(Records::page(uid, zero, "zeta")), ApplyOutcome::applied);
  EXPECT_EQ(applyOne(Records::page(uid, zero, "alpha")), ApplyOutcome::tieKeptLocal);
  const std::string stamp = *text("SELECT hlc AS v FROM pages WHERE uid = ?", {uid});
  EXPECT_GT(stamp, zero);
  // The device id is the last 32 characters of a stamp, so this shows that the new stamp was made
  // here and not taken from the record.
  EXPECT_EQ(stamp.substr(stamp.size() - 32), testing::kLocalDevice);
  EXPECT_EQ(title(uid), "zeta");
  EXPECT_TRUE(inOutbox("page", uid));
}

// In a tie between a deletion and a live version the deletion wins on whichever side it stands.
// Here it is the local side; the table above has the case where the remote side deletes.
TEST_F(RemoteApplierTest, TiesAgainstTombstonesAndParkedRecords) {
  const std::string zero = stampAt(100, 0, kZeroDevice);
  // A remote live version against a local tombstone of the same stamp.
  const std::string a = uidOf(1);
  // The row has to exist first, at 50, so that the deletion at 100 is applied and leaves a
  // tombstone; without a row it would be parked instead.
  ASSERT_EQ(applyOne(Records::page(a, stampAt(50, 0, kDeviceA), "was")), ApplyOutcome::applied);
  ASSERT_EQ(applyOne(Records::deletion("page", a, zero)), ApplyOutcome::applied);
  EXPECT_EQ(applyOne(Records::page(a, zero, "back")), ApplyOutcome::tieKeptLocal);
  EXPECT_EQ(title(a), std::nullopt);
  // The same deletion once more brings nothing new and is skipped, not treated as another tie to
  // settle.
  EXPECT_EQ(applyOne(Records::deletion("page", a, zero)), ApplyOutcome::skippedOlder);
  // A tie lost against a parked record is only older.
  const std::string b = uidOf(2);
  // No page with this uid is ever sent, so both versions of the block meet in the parked table and
  // not in the blocks table.
  const std::string missing = uidOf(99);
  ASSERT_EQ(applyOne(Records::block(b, zero, missing, "zzz")), ApplyOutcome::parked);
  EXPECT_EQ(applyOne(Records::block(b, zero, missing, "aaa")), ApplyOutcome::skippedOlder);
  // "zzz" wins over "aaa", but no local row stands behind it that could be restamped, so nothing
  // is queued for sending.
  EXPECT_FALSE(inOutbox("block", b));
}

// The record is one hour ahead of the test clock. Although its entity is skipped, the next local
// stamp must sort after the start of the record's stamp; a clock that ignored it would still give
// stamps from an hour earlier, and later local edits would lose against records already seen.
TEST_F(RemoteApplierTest, AnUnknownEntityIsSkippedButItsStampIsObserved) {
  const std::int64_t ahead = testing::kNowMs + 60 * 60 * 1000;
  EXPECT_EQ(applyOne(Records::live("gadget", uidOf(1), stampAt(ahead, 5, kDeviceA), Json::object())),
            ApplyOutcome::skippedUnknownEntity);
  EXPECT_EQ(syncCodes(), (std::vector<std::string>{"info apply_unknown_entity {entity: gadget}"}));
  EXPECT_GT(hlc.nextStamp(), stampAt(ahead, 5, kDeviceA).substr(0, 18));
}

// Outcomes are given per record as it was met, and the parked pass follows once the page's records
// are through. A record can therefore be reported as parked and still be in its table when the
// call returns; parkedApplied tells how many took that way.
TEST_F(RemoteApplierTest, ARecordWaitsParkedUntilItsParentArrives) {
  const std::string pageUid = uidOf(1);
  const std::string blockUid = uidOf(2);
  // Within one page of records: the block first, its page after it.
  const PageApplyResult same = apply({Records::block(blockUid, stampAt(200, 0, kDeviceA), pageUid, "child"),
                                      Records::page(pageUid, stampAt(100, 0, kDeviceA), "parent")});
  EXPECT_EQ(same.outcomes, (std::vector{ApplyOutcome::parked, ApplyOutcome::applied}));
  EXPECT_EQ(same.parkedApplied, 1);
  EXPECT_EQ(plain(blockUid), "child");
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_parked"), 0);
  EXPECT_EQ(syncCodes(), (std::vector<std::string>{"info parked_applied {records: 1}"}));

  // Across pages, two levels deep: a subpage's block, then the subpage,
  // then its parent.
  const std::string top = uidOf(3);
  // The chain is deep below sub below top, and it is sent from the bottom up. Neither of the first
  // two calls can release anything, since top is still missing.
  const std::string sub = uidOf(4);
  const std::string deep = uidOf(5);
  EXPECT_EQ(apply({Records::block(deep, stampAt(300, 0, kDeviceB), sub, "deep")}).outcomes,
            std::vector{ApplyOutcome::parked});
  EXPECT_EQ(apply({Records::page(sub, stampAt(300, 1, kDeviceB), "sub", top)}).outcomes,
            std::vector{ApplyOutcome::parked});
  const PageApplyResult last = apply({Records::page(top, stampAt(300, 2, kDeviceB), "top")});
  // One pass must follow the chain: top releases sub, and sub, now a row, releases deep. A pass
  // that looked at the parked records just once against the state at its start would give 1 here.
  EXPECT_EQ(last.parkedApplied, 2);
  EXPECT_EQ(title(sub), "sub");
  EXPECT_EQ(plain(deep), "deep");
  expectIntact("unparked");
}

// Three ways for a parked record to meet later state: a live version on either side of a parked
// deletion, a parent that was deleted, and a local row that overtook the parked version.
TEST_F(RemoteApplierTest, ParkedTombstonesAndStaleParkedRecords) {
  // A deletion of a record never seen here is parked with its stamp.
  const std::string uid = uidOf(1);
  EXPECT_EQ(applyOne(Records::deletion("page", uid, stampAt(500, 0, kDeviceA))), ApplyOutcome::parked);
  // The parked stamp 500 decides like a tombstone's: 400 is refused and 600 goes through. Applying
  // the newer version also removes the parked deletion, so the count below is 0; left behind, it
  // would be looked at again in later passes.
  EXPECT_EQ(applyOne(Records::page(uid, stampAt(400, 0, kDeviceB), "older")), ApplyOutcome::skippedOlder);
  EXPECT_EQ(applyOne(Records::page(uid, stampAt(600, 0, kDeviceB), "newer")), ApplyOutcome::applied);
  EXPECT_EQ(title(uid), "newer");
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_parked"), 0);

  // A parent that exists only as a tombstone is missing.
  const std::string gone = uidOf(2);
  ASSERT_EQ(applyOne(Records::page(gone, stampAt(100, 0, kDeviceA), "gone")), ApplyOutcome::applied);
  ASSERT_EQ(applyOne(Records::deletion("page", gone, stampAt(200, 0, kDeviceA))), ApplyOutcome::applied);
  const std::string orphan = uidOf(3);
  // The block's stamp 300 is later than the tombstone's 200, but that does not help: a parent
  // counts only as a live row, so the block waits.
  EXPECT_EQ(applyOne(Records::block(orphan, stampAt(300, 0, kDeviceA), gone, "x")), ApplyOutcome::parked);

  // A parked record whose local row became newer leaves unapplied.
  const std::string later = uidOf(4);
  const std::string host = uidOf(5);
  ASSERT_EQ(applyOne(Records::block(later, stampAt(300, 0, kDeviceA), host, "parked")), ApplyOutcome::parked);
  // Writing the page straight into the table gives the block its parent without the applier
  // noticing, so the parked version is not released at this point.
  insertLocalPage(host, stampAt(1, 0, kDeviceA));
  run([&](SqlSession& s) {
    // The local version has stamp 900 against the parked 300. It is written without a plain text,
    // so the empty string read at the end proves that the parked text never reached the row.
    s.execute("INSERT INTO blocks (uid, page_uid, sort_key, type, created_at, updated_at, hlc) "
              "VALUES (?, ?, 'a0', 'paragraph', 1, 1, ?)",
              {later, host, stampAt(900, 0, kDeviceB)});
  });
  // The pass that looks at it again: its parent came other than by a
  // record, so the one after a start.
  applier.markParkedDirty();
  const PageApplyResult pass = apply({Records::page(uidOf(6), stampAt(1, 0, kDeviceA), "any")});
  // The pass finds the parent present but the row newer, so it drops the parked version without
  // counting it as applied. Nothing else may leave: the orphan's parent is still just a tombstone.
  EXPECT_EQ(pass.parkedApplied, 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_parked WHERE entity = 'block'"), 1);  // the orphan only
  EXPECT_EQ(plain(later), "");
}

// Passes cost work, so they run only when a parent may have appeared. Each call before the mark
// must leave the block waiting although its parent already exists in the table.
TEST_F(RemoteApplierTest, TheParkedPassRunsOnlyAfterLiveRecordsOrAStart) {
  const std::string host = uidOf(1);
  const std::string child = uidOf(2);
  ASSERT_EQ(applyOne(Records::block(child, stampAt(300, 0, kDeviceA), host, "waiting")), ApplyOutcome::parked);
  insertLocalPage(host, stampAt(1, 0, kDeviceA));
  // A deletion cannot bring a parent, so it does not start a pass, and neither does the empty page
  // after it.
  EXPECT_EQ(apply({Records::deletion("view", uidOf(3), stampAt(1, 0, kDeviceA))}).parkedApplied, 0);
  EXPECT_EQ(apply({}).parkedApplied, 0);
  applier.markParkedDirty();
  // With the mark set even an empty page of records runs the pass, so parked records need no
  // further record from the server to get out.
  EXPECT_EQ(apply({}).parkedApplied, 1);
  EXPECT_EQ(plain(child), "waiting");
}

TEST_F(RemoteApplierTest, DeletedParentsAreRememberedForTheCleanup) {
  const std::string page = uidOf(1);
  const std::string view = uidOf(2);
  ASSERT_EQ(applyOne(Records::page(page, stampAt(1, 0, kDeviceA), "p")), ApplyOutcome::applied);
  run([&](SqlSession& s) {
    // With a row in place the view's deletion takes effect as a real delete; without one it would
    // be parked and show nothing about what is remembered.
    s.execute("INSERT INTO views (uid, collection_uid, name, type, sort_key, updated_at, hlc) "
              "VALUES (?, ?, 'v', 'table', 'a0', 1, ?)",
              {view, page, stampAt(1, 0, kDeviceA)});
  });
  apply({Records::deletion("page", page, stampAt(2, 0, kDeviceA)),
         Records::deletion("view", view, stampAt(2, 0, kDeviceA))});
  // The page is remembered because other records can hang below it; the view is not, though both
  // were deleted in the same call. Draining hands the set over and empties it, so a second call
  // gives nothing.
  EXPECT_EQ(applier.drainTouched(), (TouchedRecords{{"page", {page}}}));
  EXPECT_TRUE(applier.drainTouched().empty());
}

TEST_F(RemoteApplierTest, ARolledBackPageLeavesNoTraceInMemory) {
  const std::string page = uidOf(1);
  ASSERT_EQ(applyOne(Records::page(page, stampAt(1, 0, kDeviceA), "p")), ApplyOutcome::applied);
  // Emptied beforehand, so that the last check speaks of the failed page of records alone.
  applier.drainTouched();
  // The second record names an entity the tables lack after the first was
  // applied: the page's delete is rolled back with it.
  run([](SqlSession& s) { s.execute("DROP TABLE views"); });
  EXPECT_THROW(apply({Records::deletion("page", page, stampAt(2, 0, kDeviceA)),
                      Records::deletion("view", uidOf(2), stampAt(2, 0, kDeviceA))}),
               std::exception);
  EXPECT_EQ(title(page), "p");
  // The remembered parents must be undone together with the tables. A leftover entry would tell
  // the cleanup that the page was deleted, although its row is back.
  EXPECT_TRUE(applier.drainTouched().empty());
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

class RemotePagesTest : public testing::ApplyTest {};

// The two times follow different rules: edited_at keeps the later of 50000 here and 40000 in the
// record, while updated_at takes the record's 40000 as it is.
TEST_F(RemotePagesTest, ARemotePageKeepsTheLaterLocalEditTimeAndItsTitleIsSearchable) {
  const std::string uid = testing::uidOf(1);
  insertLocalPage(uid, testing::stampAt(1, 0, testing::kDeviceA));
  run([&](SqlSession& s) { s.execute("UPDATE pages SET edited_at = 50000 WHERE uid = ?", {uid}); });
  nlohmann::ordered_json payload = testing::Records::pagePayload("Remote Title", std::nullopt, 40000);
  payload["isTemplate"] = 1;  // only the boolean true makes a template
  ASSERT_EQ(applyOne(testing::Records::live("page", uid, testing::stampAt(2, 0, testing::kDeviceB), payload)),
            ApplyOutcome::applied);
  // Joining the three columns into one text lets a single comparison cover them and shows all of
  // them when it fails.
  EXPECT_EQ(text("SELECT CAST(edited_at AS TEXT) || ' ' || CAST(updated_at AS TEXT) || ' ' || "
                 "CAST(is_template AS TEXT) AS v FROM pages WHERE uid = ?",
                 {uid}),
            "50000 40000 0");
  // The title's search row is found under "t:" and the page's uid, and its words are kept in lower
  // case, so "Remote Title" is stored as "remote title".
  EXPECT_EQ(text("SELECT w.title AS v FROM search_rows r JOIN search_words w ON w.rowid = r.id WHERE r.ref = ?",
                 {"t:" + uid}),
            "remote title");
  expectIntact("page");
}

// The lookup gets 1200 parents, but only numbers 0, 499, 500 and 1199 are sent, each with one
// block. They lie at both ends of the list and on either side of 500, so a slice left out or cut
// one short would lose a child.
TEST_F(RemotePagesTest, ChildrenAreFoundAcrossManySlicesOfParents) {
  std::vector<std::string> parents;
  // Parents use uids from 10000 upwards, clear of the block uids 1 to 1200 given out below.
  for (int i = 0; i < 1200; ++i) parents.push_back(testing::uidOf(10000 + i));
  std::vector<SyncChange> records;
  for (int i : {0, 499, 500, 1199}) {
    records.push_back(testing::Records::page(parents[static_cast<std::size_t>(i)], testing::stampAt(1, i, testing::kDeviceA), "p"));
    records.push_back(testing::Records::block(testing::uidOf(i + 1), testing::stampAt(2, i, testing::kDeviceA),
                                              parents[static_cast<std::size_t>(i)], "b"));
  }
  apply(records);
  auto children = run([&](SqlSession& s) { return adapters.find("block")->uidsReferencing(s, "pageUid", parents); });
  // The order of the found uids is not part of what is tested, so they are sorted before the
  // comparison.
  std::sort(children.begin(), children.end());
  EXPECT_EQ(children, (std::vector<std::string>{testing::uidOf(1), testing::uidOf(500), testing::uidOf(501),
                                                testing::uidOf(1200)}));
  // A field without a column refers to nothing.
  EXPECT_TRUE(run([&](SqlSession& s) { return adapters.find("block")->uidsReferencing(s, "name", parents); }).empty());
}

}  // namespace
}  // namespace vellumo
