// Relation links: derived uids, order, edit marks and tombstones of single
// links, and setting an entry's targets with the two-way mirror in step.
#include <gtest/gtest.h>

#include "store/collection_store_fixture.h"
#include "store/engine/derived_uid.h"
#include "store/write/page_op_exception.h"
#include "store/collections/relation_editor.h"

namespace vellumo {
namespace {

using testing::pageUid;

// Each test starts with one book whose Authors relation points at People, two people it may link
// to, and one entry in a third collection that it may not. Uids come from fixed numbers, so
// expected values can be written without reading them back.
class RelationLinksTest : public testing::CollectionStoreTest {
 protected:
  void SetUp() override {
    CollectionStoreTest::SetUp();
    insertCollection(books, "Books");
    insertCollection(people, "People");
    insertCollection(elsewhere, "Elsewhere");
    insertEntry(book, books, "Dune");
    insertEntry(a, people, "Ann");
    insertEntry(b, people, "Bob");
    insertEntry(stray, elsewhere, "Stray");
    authors = addProperty(books, "Authors", PropertyType::relation, {}, true, people);
    // The uid of the paired property is read from the config of the property just created. The
    // dereference needs a pair to be there, so Authors has to be set up as a two-way relation.
    writtenBy = *PropertyConfig::pair(authors.config);
  }
  std::vector<std::string> targets(const std::string& from, const std::string& property) {
    std::vector<std::string> uids;
    for (const auto& link : run([&](SqlSession& s) { return repository->linksFrom(s, from, property); })) {
      uids.push_back(link.toPageUid);
    }
    return uids;
  }
  // The whole list is set inside one write, so a target refused halfway takes the targets before
  // it back as well.
  void setTargets(const std::vector<std::string>& uids) {
    write([&](SqlSession& s) { RelationEditor(*repository).setTargets(s, book, authors, uids); });
  }
  std::string editedAt(const std::string& page) { return scalar("SELECT edited_at FROM pages WHERE uid = '" + page + "'"); }

  const std::string books = pageUid(1), people = pageUid(2), elsewhere = pageUid(3);
  const std::string book = pageUid(10), a = pageUid(11), b = pageUid(12), stray = pageUid(13);
  PropertyDef authors;
  std::string writtenBy;
};

TEST_F(RelationLinksTest, LinksAreAppendedOnceWithDerivedUidsAndRemovedWithTombstones) {
  clock.setMs(1800000000000);
  write([&](SqlSession& s) { repository->addRelationLink(s, book, authors.uid, b); });
  write([&](SqlSession& s) { repository->addRelationLink(s, book, authors.uid, a); });
  EXPECT_EQ(targets(book, authors.uid), (std::vector<std::string>{b, a}));
  EXPECT_EQ(editedAt(book), "1800000000000");

  // The uid is computed from page, property and target alone, so adding the same link again leads
  // to the same uid. The next check rebuilds it from the dotted text with a separate hash helper.
  const std::string derived = DerivedUid::relationLink(book, authors.uid, a);
  EXPECT_EQ(derived, testing::sha256sumPrefix("vellumo.relation." + book + "." + authors.uid + "." + a));
  EXPECT_EQ(scalar("SELECT uid FROM relation_links WHERE to_page_uid = '" + a + "'"), derived);
  EXPECT_EQ(reported("relation_link", derived), 1);

  // Time moves on before the repeated add, since an edit mark written by mistake would otherwise
  // equal the old one and go unnoticed.
  clock.advance(std::chrono::minutes(1));
  write([&](SqlSession& s) { repository->addRelationLink(s, book, authors.uid, a); });  // present: nothing
  EXPECT_EQ(editedAt(book), "1800000000000");
  EXPECT_EQ(reported("relation_link", derived), 1);

  write([&](SqlSession& s) { repository->removeRelationLink(s, book, authors.uid, a); });
  write([&](SqlSession& s) { repository->removeRelationLink(s, book, authors.uid, stray); });  // none: no tombstone
  EXPECT_EQ(targets(book, authors.uid), (std::vector<std::string>{b}));
  EXPECT_EQ(scalar("SELECT group_concat(entity || ':' || uid) FROM sync_tombstones"), "relation_link:" + derived);
  // The removal is what marks the page: 1800000000000 plus one minute, 60000 ms, gives
  // 1800000060000.
  EXPECT_EQ(editedAt(book), "1800000060000");
}

TEST_F(RelationLinksTest, SettingTargetsKeepsOldOnesInPlaceAndMirrorsThePair) {
  setTargets({b});
  clock.advance(std::chrono::minutes(5));
  // b is already stored and keeps its place, a is appended, and the second a is ignored. The
  // result is b, a and not the order of the call.
  setTargets({a, b, a});
  EXPECT_EQ(targets(book, authors.uid), (std::vector<std::string>{b, a}));
  EXPECT_EQ(targets(a, writtenBy), (std::vector<std::string>{book}));
  EXPECT_EQ(targets(b, writtenBy), (std::vector<std::string>{book}));
  EXPECT_EQ(editedAt(a), std::to_string(clock.nowMs()));

  // Dropping b removes the link from the book and its mirror from b, which makes the two
  // tombstones counted below.
  setTargets({a});
  EXPECT_EQ(targets(book, authors.uid), (std::vector<std::string>{a}));
  EXPECT_TRUE(targets(b, writtenBy).empty());
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sync_tombstones WHERE entity = 'relation_link'"), 2);
}

TEST_F(RelationLinksTest, ALinkToATrashedPageStaysAndForeignTargetsAreRefusedWhole) {
  setTargets({a, b});
  run([&](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 5, trash_root_uid = uid WHERE uid = ?", {b}); });
  // An empty list removes a but leaves b, because b's page is in the trash.
  setTargets({});
  EXPECT_EQ(targets(book, authors.uid), (std::vector<std::string>{b}));

  EXPECT_THROW(setTargets({b, a, stray}), PageOpException);
  EXPECT_EQ(targets(book, authors.uid), (std::vector<std::string>{b}));  // a was rolled back with the write
  // A uid without a page is refused in the same way as a page of another collection.
  EXPECT_THROW(setTargets({pageUid(404)}), PageOpException);
}

}  // namespace
}  // namespace vellumo
