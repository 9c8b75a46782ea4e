// The page operations: every refusal with its code and nothing written, and
// the main paths with their placement, archive and trash rules.
#include <gtest/gtest.h>

#include <functional>

#include "store/pages/collection_entries.h"
#include "store/pages/create_collection_page.h"
#include "store/pages/create_guide_page.h"
#include "store/pages/entry_from_template.h"
#include "store/page_fakes.h"
#include "store/pages_fixture.h"
#include "store/pages/pinned_pages.h"
#include "store/pages/place_pages.h"
#include "store/pages/rename_page.h"
#include "store/pages/set_full_width.h"
#include "model/blocks/inline_content.h"
#include "store/write/save_blocks.h"
#include "store/write/block_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Awaits a task and drops its result, so operations that return a page, an optional or nothing all
// fit the one `std::function<QCoro::Task<void>()>` of the refusal table. The task is taken by
// value, so it lives in this coroutine's own frame until it has finished. An exception from the
// operation passes through the `co_await` and reaches whoever awaits the outer task.
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
  co_await std::move(task);
}

// Holds the page operations under test, built over the one page repository and unit of work that
// the base fixture supplies. Tests read state back with `reload`, `run` or `count` instead of
// relying on `Page` values taken earlier, because a `Page` is a copy and does not follow its row.
class PageOperationsTest : public testing::PagesTest {
 protected:
  // The base set-up has to run first, since `*pages` and `*unitOfWork` are dereferenced right
  // after it. The duplicator keeps a reference to `*pages`, so the repository must not be replaced
  // once this has run.
  void SetUp() override {
    PagesTest::SetUp();
    duplicator = std::make_unique<testing::FakeDuplicator>(*pages);
    createPage = std::make_unique<CreatePage>(*pages, *unitOfWork);
    trash = std::make_unique<PageTrash>(*pages, *unitOfWork);
    archive = std::make_unique<ArchivePages>(*pages, *unitOfWork);
    move = std::make_unique<MovePage>(*pages, *unitOfWork);
  }

  // The tree most cases act on:
  //   P ─ P1 ─ P11     C (collection) ─ E (entry), T (template), TT (trashed template)
  //   X (trashed)      A (archived)   TC (trashed collection) ─ TCT (template)   C2 (collection)
  void buildTree() {
    // Every page is made live first, because the templates and entries need a live collection to
    // be put into. Trashing and archiving follow below.
    P = makePage("P");
    P1 = makePage("P1", P.uid);
    P11 = makePage("P11", P1.uid);
    C = makeCollection("C");
    E = makeEntry(C, "E");
    T = makeEntry(C, "T", true);
    TT = makeEntry(C, "TT", true);
    X = makePage("X");
    A = makePage("A");
    TC = makeCollection("TC");
    TCT = makeEntry(TC, "TCT", true);
    C2 = makeCollection("C2");
    awaitTask(trash->moveToTrash(X.uid));
    awaitTask(trash->moveToTrash(TT.uid));
    awaitTask(trash->moveToTrash(TC.uid));
    awaitTask(archive->archive(A.uid));
    // Trashing TC took its template TCT along. This lifts TCT alone back out of the trash by raw
    // SQL, giving a live template whose collection is trashed. Without it the "template of a
    // trashed collection" case would stop at the trashed template and get "missing" instead of
    // "collection_missing".
    sql("UPDATE pages SET trashed_at = NULL, trash_root_uid = NULL WHERE uid = ?", {TCT.uid});
    // The members were copied before the trash, archive and SQL steps, so they are read again.
    // Tests compare against fields such as `A.archivedAt`, which would still be empty in the old
    // copy.
    for (Page* p : {&P, &P1, &P11, &C, &E, &T, &TT, &X, &A, &TC, &TCT, &C2}) *p = reload(*p);
  }
  // Leaves `afterUid`, `atEnd` and `sortKey` at their defaults, which asks for the first place
  // under the parent. An empty parent means the top level.
  MoveTarget to(std::optional<std::string> parent, const std::string& uid) {
    return MoveTarget{.newParentUid = std::move(parent), .pageUid = uid};
  }

  // Concrete type rather than the interface, so tests can read the recorded `requests()`.
  std::unique_ptr<testing::FakeDuplicator> duplicator;
  testing::FakeViewAdder views;
  std::unique_ptr<CreatePage> createPage;
  std::unique_ptr<PageTrash> trash;
  std::unique_ptr<ArchivePages> archive;
  std::unique_ptr<MovePage> move;
  Page P, P1, P11, C, E, T, TT, X, A, TC, TCT, C2;
};

// Runs a table of refused calls against one shared tree. The tree is built once, so each case
// depends on the earlier ones having written nothing; the snapshot comparison after each case
// guards that as well as the refusal itself.
TEST_F(PageOperationsTest, EveryRefusalHasItsCodeAndWritesNothing) {
  buildTree();
  CreateCollectionPage createCollection(*pages, *unitOfWork, views);
  CreateCollectionEntry createEntry(*pages, *unitOfWork);
  EntryFromTemplate fromTemplate(*pages, *unitOfWork, *duplicator);
  AddCollectionEntry addEntry(createEntry, fromTemplate, *unitOfWork);
  RenamePage rename(*pages, *unitOfWork);
  SetPinned pin(*pages, *unitOfWork);
  SetFullWidth fullWidth(*pages, *unitOfWork);

  // The action is a function, not a ready task, so the operation starts inside the loop, after the
  // snapshot is taken and the sink cleared. The lambdas capture the local operations by reference,
  // so those must outlive the loop.
  struct Case {
    const char* name;
    std::function<QCoro::Task<void>()> action;
    const char* code;
  };
  // Grouped by expected code. Where two reasons apply, the code shows which check wins: moving E
  // into TC, which is both trashed and not E's collection, gives "parent_missing", while moving it
  // into the live C2 gives "into_collection". Likewise TT is itself trashed and gives "missing",
  // while the live TCT in a trashed collection gives "collection_missing".
  const std::vector<Case> cases = {
      {"rename unknown", [&] { return discard(rename.call("t", "nope")); }, "missing"},
      {"move unknown", [&] { return discard(move->call(to(std::nullopt, "nope"))); }, "missing"},
      {"pin unknown", [&] { return discard(pin.call(true, "nope")); }, "missing"},
      {"full width unknown", [&] { return discard(fullWidth.call(true, "nope")); }, "missing"},
      {"template that is none", [&] { return discard(fromTemplate.call(E.uid)); }, "missing"},
      {"trashed template", [&] { return discard(fromTemplate.call(TT.uid)); }, "missing"},
      {"add from trashed template", [&] { return discard(addEntry.call(C.uid, TT.uid)); }, "missing"},
      {"template of no collection", [&] { return discard(fromTemplate.call(P.uid)); }, "missing"},
      {"save a page of no collection", [&] { return discard(fromTemplate.saveAsTemplate(P.uid)); }, "missing"},
      {"save a template again", [&] { return discard(fromTemplate.saveAsTemplate(T.uid)); }, "missing"},
      {"save a trashed entry", [&] { return discard(fromTemplate.saveAsTemplate(TT.uid)); }, "missing"},
      {"move under itself", [&] { return discard(move->call(to(P.uid, P.uid))); }, "into_itself"},
      {"move under a grandchild", [&] { return discard(move->call(to(P11.uid, P.uid))); }, "into_itself"},
      // The check comes before the parent is looked up: X is trashed.
      {"trashed page under itself", [&] { return discard(move->call(to(X.uid, X.uid))); }, "into_itself"},
      {"create under trashed", [&] { return discard(createPage->call(X.uid, "t")); }, "parent_missing"},
      {"create under unknown", [&] { return discard(createPage->call("nope", "t")); }, "parent_missing"},
      {"move under trashed", [&] { return discard(move->call(to(X.uid, P.uid))); }, "parent_missing"},
      {"move under unknown", [&] { return discard(move->call(to("nope", P.uid))); }, "parent_missing"},
      {"collection under trashed", [&] { return discard(createCollection.create("Table", X.uid)); }, "parent_missing"},
      {"plain page into a collection", [&] { return discard(move->call(to(C.uid, P.uid))); }, "into_collection"},
      {"entry into a trashed collection", [&] { return discard(move->call(to(TC.uid, E.uid))); }, "parent_missing"},
      {"entry into another collection", [&] { return discard(move->call(to(C2.uid, E.uid))); }, "into_collection"},
      {"collection in a collection", [&] { return discard(createCollection.create("Table", C.uid)); },
       "into_collection"},
      {"entry to the top level", [&] { return discard(move->call(to(std::nullopt, E.uid))); }, "entry"},
      {"entry under a plain page", [&] { return discard(move->call(to(P.uid, E.uid))); }, "entry"},
      {"entry in a trashed collection", [&] { return discard(createEntry.call(TC.uid)); }, "collection_missing"},
      {"entry in a plain page", [&] { return discard(createEntry.call(P.uid)); }, "collection_missing"},
      {"entry in an unknown collection", [&] { return discard(addEntry.call("nope")); }, "collection_missing"},
      {"template of a trashed collection", [&] { return discard(fromTemplate.call(TCT.uid)); },
       "collection_missing"},
      {"full width of a collection", [&] { return discard(fullWidth.call(true, C.uid)); }, "collection"},
  };
  for (const Case& c : cases) {
    const std::string before = snapshot();
    // Drops reports left by building the tree, so that anything found afterwards came from this
    // action.
    sink.clear();
    try {
      awaitTask(c.action());
      // Reached when the action did not throw. It is a non-fatal failure, so the remaining cases
      // still run, named by `c.name`. An exception of another type is not caught here and ends the
      // test.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const PageOpException& failure) {
      EXPECT_EQ(failure.code(), c.code) << c.name;
    }
    EXPECT_EQ(snapshot(), before) << c.name;
    EXPECT_TRUE(sink.reports().empty()) << c.name;
  }
  // Refusals are the user's business, not the log's.
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(PageOperationsTest, CreatePageJoinsAnArchivedParentAndNormalisesTheTitle) {
  buildTree();
  // The line break becomes one space, so "two\nlines" is stored as "two lines".
  const Page child = awaitTask(createPage->call(A.uid, "two\nlines"));
  EXPECT_EQ(child.title, "two lines");
  EXPECT_EQ(child.archivedAt, A.archivedAt);
  // The child joins A's archive group: it copies A's time and names A as root, not itself.
  EXPECT_EQ(child.archiveRootUid, A.uid);
  // The returned page must equal the stored row, so callers can use it without reading again.
  EXPECT_EQ(reload(child), child);
  // Creating a plain page under a collection makes it an entry of that collection, and an empty
  // title is accepted.
  const Page entry = awaitTask(createPage->call(C.uid, ""));
  EXPECT_EQ(entry.collectionUid, C.uid);

  CreateCollectionPage createCollection(*pages, *unitOfWork, views);
  // Unlike the plain page above, a collection made under the archived A is not archived. The first
  // argument names its first view, which the count below looks for in the row the fake view adder
  // inserted.
  const Page collection = awaitTask(createCollection.create("Table", A.uid));
  EXPECT_FALSE(collection.isArchived());
  EXPECT_EQ(collection.collectionConfig, CollectionConfig{});
  EXPECT_EQ(count("SELECT count(*) AS n FROM views WHERE name = 'Table' AND collection_uid = '" + collection.uid + "'"), 1);
}

TEST_F(PageOperationsTest, MovePlacesByNeighbours) {
  const Page parent = makePage("Parent");
  const Page a = makePage("a", parent.uid);
  const Page b = makePage("b", parent.uid);
  const Page mover = makePage("mover");
  const Page empty = makePage("empty");

  // After the last child, so the new key has no upper bound and must sort above b's.
  Page moved = awaitTask(move->call({.newParentUid = parent.uid, .pageUid = mover.uid, .afterUid = b.uid}));
  EXPECT_GT(moved.sortKey, b.sortKey);
  // With neither `afterUid` nor `atEnd` the page goes first, below a's key.
  moved = awaitTask(move->call({.newParentUid = parent.uid, .pageUid = mover.uid}));
  EXPECT_LT(moved.sortKey, a.sortKey);
  // Between two neighbours the key must fall strictly between theirs.
  moved = awaitTask(move->call({.newParentUid = parent.uid, .pageUid = mover.uid, .afterUid = a.uid}));
  EXPECT_GT(moved.sortKey, a.sortKey);
  EXPECT_LT(moved.sortKey, b.sortKey);
  // There are no siblings to measure against, so the first key, "a0", is given.
  moved = awaitTask(move->call({.newParentUid = empty.uid, .pageUid = mover.uid, .atEnd = true}));
  EXPECT_EQ(moved.sortKey, "a0");
  EXPECT_EQ(moved.parentUid, empty.uid);

  // Keys that collide (written elsewhere): the upper bound is dropped.
  sql("UPDATE pages SET sort_key = 'a5' WHERE uid IN (?, ?)", {a.uid, b.uid});
  // With equal keys the uid decides which comes first. Placing after the smaller one leaves the
  // other as the next sibling, also at "a5". No key lies strictly between "a5" and "a5", so the
  // result is checked against the lower bound alone.
  const std::string first = std::min(a.uid, b.uid);
  moved = awaitTask(move->call({.newParentUid = parent.uid, .pageUid = mover.uid, .afterUid = first}));
  EXPECT_GT(moved.sortKey, "a5");

  // An explicit key is used as it is; the undo of a move relies on it.
  moved = awaitTask(move->call({.newParentUid = std::nullopt, .pageUid = mover.uid, .sortKey = "Zz"}));
  // "Zz" sorts before "a0", as capitals come before small letters in byte order, so this key could
  // not be mistaken for one worked out from an end placement.
  EXPECT_EQ(moved.sortKey, "Zz");
  EXPECT_EQ(moved.parentUid, std::nullopt);
}

TEST_F(PageOperationsTest, MoveCarriesTheArchiveStateOfTheNewPlace) {
  const Page shelf = makePage("shelf");
  awaitTask(archive->archive(shelf.uid));
  const Page root = makePage("root");
  const Page child = makePage("child", root.uid);
  const Page own = makePage("own", child.uid);
  awaitTask(archive->archive(own.uid));  // archived on its own, its own group
  const Page archivedShelf = reload(shelf);
  // Moves the clock off the shelf's archive time. The moved pages must then carry the shelf's own
  // time; a move that stamped the current time would fail the comparison.
  clock.advance(std::chrono::hours(1));

  awaitTask(move->call({.newParentUid = shelf.uid, .pageUid = root.uid, .atEnd = true}));
  // The archive state reaches the whole moved subtree, not just the page that was moved.
  for (const Page& p : {root, child}) {
    EXPECT_EQ(reload(p).archivedAt, archivedShelf.archivedAt) << p.title;
    EXPECT_EQ(reload(p).archiveRootUid, shelf.uid) << p.title;
  }
  // `own` is the root of its own archive group, so the move of its ancestor leaves it alone.
  EXPECT_EQ(reload(own).archiveRootUid, own.uid);

  // Leaving the shelf clears what was taken from it, for root and child alike, while `own` keeps
  // its separate archive.
  awaitTask(move->call({.newParentUid = std::nullopt, .pageUid = root.uid, .atEnd = true}));
  EXPECT_FALSE(reload(root).isArchived());
  EXPECT_FALSE(reload(child).isArchived());
  EXPECT_EQ(reload(own).archiveRootUid, own.uid);

  // A page archived on its own stays archived wherever it goes.
  awaitTask(move->call({.newParentUid = std::nullopt, .pageUid = own.uid, .atEnd = true}));
  EXPECT_EQ(reload(own).archiveRootUid, own.uid);

  // An entry moves within its collection.
  const Page collection = makeCollection("C");
  const Page e1 = makeEntry(collection, "e1");
  const Page e2 = makeEntry(collection, "e2");
  // Allowed because the target is the entry's own collection; the refusal table covers other
  // targets.
  const Page movedEntry = awaitTask(move->call({.newParentUid = collection.uid, .pageUid = e1.uid, .afterUid = e2.uid}));
  EXPECT_GT(movedEntry.sortKey, e2.sortKey);
}

TEST_F(PageOperationsTest, TrashAndRestoreByGroup) {
  const Page top = makePage("top");
  const Page parent = makePage("parent");
  const Page child = makePage("child", parent.uid);
  const Page early = makePage("early", parent.uid);
  // Trashed before its parent, so it forms a group of its own. Trashing the parent later must not
  // absorb it.
  awaitTask(trash->moveToTrash(early.uid));
  clock.advance(std::chrono::minutes(1));
  EXPECT_EQ(awaitTask(trash->moveToTrash(parent.uid)), parent.uid);
  EXPECT_EQ(reload(child).trashRootUid, parent.uid);
  EXPECT_EQ(reload(early).trashRootUid, early.uid);

  // `call` restores the group whose root is given: the child comes back with its parent, as both
  // have the parent as trash root.
  const RestoredPage restored = awaitTask(trash->call(parent.uid));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->parentUid, std::nullopt);
  EXPECT_FALSE(reload(child).isTrashed());
  EXPECT_TRUE(reload(early).isTrashed());  // its own group stays

  // The parent of a restored root is gone: the root goes to the top level
  // after the last top-level page.
  awaitTask(trash->moveToTrash(early.uid));
  // Raw SQL removes the row itself, which trashing would not do, so that `early` has no parent to
  // return to.
  sql("DELETE FROM pages WHERE uid = ?", {parent.uid});
  // Made before the restore so that there is a later top-level page than `top`; the orphan's key
  // must pass both.
  const Page last = makePage("last");
  const RestoredPage orphan = awaitTask(trash->call(early.uid));
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->parentUid, std::nullopt);
  EXPECT_GT(orphan->sortKey, last.sortKey);
  EXPECT_GT(orphan->sortKey, top.sortKey);

  // An entry of a trashed collection stays under its collection.
  const Page collection = makeCollection("C");
  const Page entry = makeEntry(collection, "e");
  awaitTask(trash->moveToTrash(entry.uid));
  // The entry went to the trash first, so it is its own group and can be restored while the
  // collection stays trashed. Its parent row still exists, so it keeps that parent instead of
  // going to the top level like the orphan above.
  awaitTask(trash->moveToTrash(collection.uid));
  const RestoredPage entryBack = awaitTask(trash->call(entry.uid));
  EXPECT_EQ(entryBack->parentUid, collection.uid);

  // Unknown pages are no error here: restore gives an empty result and trashing hands back the uid
  // it was given.
  EXPECT_EQ(awaitTask(trash->call("nope")), std::nullopt);
  EXPECT_EQ(awaitTask(trash->moveToTrash("nope")), "nope");
}

TEST_F(PageOperationsTest, PinsPlacesFullWidthAndRename) {
  SetPinned pin(*pages, *unitOfWork);
  ReorderPinnedPages reorder(*pages, *unitOfWork);
  PlacePages place(*pages, *unitOfWork);
  SetFullWidth fullWidth(*pages, *unitOfWork);
  RenamePage rename(*pages, *unitOfWork);
  const Page a = makePage("a");
  const Page b = makePage("b");
  const Page c = makePage("c");

  const Page pinnedA = awaitTask(pin.call(true, a.uid));
  const Page pinnedB = awaitTask(pin.call(true, b.uid));
  EXPECT_GT(*pinnedB.favoriteKey, *pinnedA.favoriteKey);
  sink.clear();
  // Pinning a page that is already pinned changes nothing: it keeps its key and place, and no
  // report is sent.
  EXPECT_EQ(awaitTask(pin.call(true, a.uid)), pinnedA);
  EXPECT_TRUE(sink.reports().empty());
  EXPECT_EQ(awaitTask(pin.call(false, b.uid)).favoriteKey, std::nullopt);
  // Unpinning dropped the old key, so b is given a new one after a.
  const Page again = awaitTask(pin.call(true, b.uid));
  EXPECT_GT(*again.favoriteKey, *pinnedA.favoriteKey);
  awaitTask(reorder.call({b.uid, "nope", c.uid}));  // c is not pinned
  // Keys are dealt out along the given list, so b, the first, gets "a0". The unknown uid does not
  // stop the call, and a, which is not in the list, keeps its key.
  EXPECT_EQ(reload(b).favoriteKey, "a0");
  EXPECT_EQ(reload(a).favoriteKey, pinnedA.favoriteKey);

  // Moving c up above b: c takes b's slot, b takes c's.
  awaitTask(place.call(std::nullopt, {c.uid, b.uid}));
  EXPECT_EQ(reload(a).sortKey, "a0");
  EXPECT_EQ(reload(c).sortKey, "a1");
  EXPECT_EQ(reload(b).sortKey, "a2");

  sink.clear();
  // Setting the value the page already has must not count as a write, hence the empty sink.
  EXPECT_FALSE(awaitTask(fullWidth.call(false, a.uid)).fullWidth);
  EXPECT_TRUE(sink.reports().empty());
  EXPECT_TRUE(awaitTask(fullWidth.call(true, a.uid)).fullWidth);

  // Without this step `updatedAt` could equal the creation time and the check below would prove
  // nothing. A rename moves `updatedAt` but leaves `editedAt` as it was.
  clock.advance(std::chrono::minutes(1));
  const Page renamed = awaitTask(rename.call("new\nname", a.uid));
  EXPECT_EQ(renamed.title, "new name");
  EXPECT_EQ(renamed.editedAt, a.editedAt);
  EXPECT_EQ(renamed.updatedAt, clock.now());
}

TEST_F(PageOperationsTest, TemplatesAndEntries) {
  buildTree();
  EntryFromTemplate fromTemplate(*pages, *unitOfWork, *duplicator);
  CreateCollectionEntry createEntry(*pages, *unitOfWork);
  AddCollectionEntry addEntry(createEntry, fromTemplate, *unitOfWork);

  // Saving as a template goes through the duplicator, keeps the entry's title and leaves relative
  // dates unfixed. Making an entry from a template, below, does the reverse: it empties the title
  // and fixes the dates at the current time.
  const Page saved = awaitTask(fromTemplate.saveAsTemplate(E.uid));
  EXPECT_TRUE(saved.isTemplate);
  EXPECT_EQ(saved.title, "E");
  EXPECT_EQ(saved.parentUid, C.uid);
  ASSERT_EQ(duplicator->requests().size(), 1u);
  EXPECT_EQ(duplicator->requests()[0].fixRelativeDatesAt, std::nullopt);

  const Page fromT = awaitTask(addEntry.call(C.uid, T.uid));
  EXPECT_FALSE(fromT.isTemplate);
  EXPECT_EQ(fromT.title, "");
  EXPECT_EQ(duplicator->requests().back().fixRelativeDatesAt, clock.now());

  // Without a template uid the entry is created directly, not through the duplicator, and lands
  // after the existing entries.
  const Page blank = awaitTask(addEntry.call(C.uid));
  EXPECT_EQ(blank.parentUid, C.uid);
  EXPECT_EQ(blank.collectionUid, C.uid);
  EXPECT_GT(blank.sortKey, fromT.sortKey);

  // Archived entries and templates are not listed; unarchiving lists again.
  awaitTask(archive->archive(blank.uid));
  auto entries = run([&](SqlSession& s) { return CollectionEntries::entriesOf(s, C.uid); });
  std::vector<std::string> uids;
  for (const Page& p : entries) uids.push_back(p.uid);
  // Checks order as well as content: E was made before `fromT`. The templates T and `saved` sit
  // under the same collection but are left out.
  EXPECT_EQ(uids, (std::vector<std::string>{E.uid, fromT.uid}));
  awaitTask(archive->unarchive(blank.uid));
  EXPECT_EQ(run([&](SqlSession& s) { return CollectionEntries::entriesOf(s, C.uid); }).size(), 3u);
  const auto templates = run([&](SqlSession& s) { return CollectionTemplates::of(s, C.uid); });
  ASSERT_EQ(templates.size(), 2u);  // T and the saved one; TT is trashed

  // "New entry" starts from the default template only while it is live.
  const auto defaultFor = [&](const std::string& uid) {
    // Writes the uid into C's configuration directly, so even a trashed template or an ordinary
    // entry can be set as default. C is a copy from `buildTree`, so it must be reloaded before the
    // lookup sees the new configuration.
    sql("UPDATE pages SET collection_config = ? WHERE uid = ?",
        {CollectionConfig{uid, std::nullopt, std::nullopt}.toJson(), C.uid});
    const Page collection = reload(C);
    return run([collection](SqlSession& s) { return CollectionTemplates::defaultFor(s, collection); });
  };
  EXPECT_EQ(defaultFor(T.uid), T.uid);
  // A default that cannot be used gives no default rather than a failure: TT is trashed, and E is
  // not a template.
  EXPECT_EQ(defaultFor(TT.uid), std::nullopt);
  EXPECT_EQ(defaultFor(E.uid), std::nullopt);

  // An entry created in an archived collection is not archived itself.
  awaitTask(archive->archive(C.uid));
  // This differs from `CreatePage` under an archived plain page, where the child takes on the
  // parent's archive state.
  const Page inArchived = awaitTask(createEntry.call(C.uid, false, "x"));
  EXPECT_FALSE(inArchived.isArchived());
}

// The page and its blocks are made by one call. The blocks get keys in the order given, "a0" then
// "a1", keep the depth they were passed, and carry a non-empty `hlc` when read back.
TEST_F(PageOperationsTest, GuidePageWithItsBlocks) {
  SaveBlocks saveBlocks(*context, *unitOfWork, *stamps);
  CreateGuidePage guide(*pages, saveBlocks, *unitOfWork);
  const Page page = awaitTask(guide.call("Guide", {{.type = "heading1", .text = InlineContent::fromText("Welcome")},
                                                   {.type = "paragraph", .depth = 1, .text = InlineContent::fromText("Hi")}}));
  EXPECT_EQ(page.icon, "emoji:\xF0\x9F\xA7\xAD");
  const auto blocks = run([&](SqlSession& s) { return BlockStore::blocksOfPage(s, page.uid); });
  // Fatal on a mismatch, because the lines below index into the list.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].sortKey, "a0");
  EXPECT_EQ(blocks[1].sortKey, "a1");
  EXPECT_EQ(blocks[1].depth, 1);
  EXPECT_FALSE(blocks[0].hlc.empty());
}

}  // namespace
}  // namespace vellumo
