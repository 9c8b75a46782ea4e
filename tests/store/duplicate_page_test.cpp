// Duplicating pages: the tree, its place, references inside and outside the
// copy, collection schema with values and relation links, attachment rows
// and covers, fixed "today" dates, and the all-or-nothing transaction.
#include <gtest/gtest.h>

#include "store/duplicate_fixture.h"
#include "store/write/page_op_exception.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;
using testing::DuplicatePageTest;

// The tree has a child, a grandchild, an archived and a trashed subpage, plus siblings on both
// sides of the root. Together they show which pages follow the copy, where it lands, and which
// references move to the new uids.
TEST_F(DuplicatePageTest, CopiesTheLiveTreeRightAfterTheSourceWithReferencesInsideRewritten) {
  const Page outside = makePage("Outside");
  const Page root = makePage("Root");
  const Page after = makePage("After");
  const Page child = makePage("Child", root.uid);
  const Page grandchild = makePage("Grandchild", child.uid);
  const Page archived = makePage("Archived", root.uid);
  const Page trashed = makePage("Trashed", root.uid);
  // Both subpages are roots of their own archive or trash action. The copy is expected to take the
  // archived one along, no longer archived, and to skip the trashed one.
  sql("UPDATE pages SET archived_at = 5, archive_root_uid = uid WHERE uid = ?", {archived.uid});
  sql("UPDATE pages SET trashed_at = 5, trash_root_uid = uid WHERE uid = ?", {trashed.uid});
  // The favorite key should stay with the source, while a color cover, which refers to no row,
  // should carry over as it is.
  sql("UPDATE pages SET favorite_key = 'a0', cover = 'color:blue' WHERE uid = ?", {root.uid});
  // The first block mentions a page inside the tree and one outside it; the next two link to a
  // page inside and one outside. Each pair tests both outcomes of the rewrite: a new uid for
  // inside, the old one for outside.
  blocks(root, {ordered_json::array({{{"t", "see "}}, {{"p", grandchild.uid}}, {{"p", outside.uid}}}),
                ordered_json::array(), ordered_json::array()},
         {ordered_json::object(), {{"page", child.uid}}, {{"page", outside.uid}}});

  const Page copy = copyOf(root);
  EXPECT_EQ(copy.title, "Root (copy)");
  EXPECT_FALSE(copy.favoriteKey.has_value());
  EXPECT_EQ(copy.cover, "color:blue");
  // The new key must fall strictly between the root and its next sibling, which is what places the
  // copy directly after its source.
  EXPECT_GT(copy.sortKey, root.sortKey);
  EXPECT_LT(copy.sortKey, after.sortKey);

  const std::vector<Page> kids = childrenOf(copy.uid);
  ASSERT_EQ(kids.size(), 2u);  // the trashed subpage stays behind
  EXPECT_EQ(kids[0].title, "Child");
  // Children can keep their sort keys because they sit under a new parent, where only their copied
  // siblings share the order.
  EXPECT_EQ(kids[0].sortKey, child.sortKey);
  EXPECT_EQ(kids[1].title, "Archived");
  EXPECT_FALSE(kids[1].isArchived());
  const std::vector<Page> grand = childrenOf(kids[0].uid);
  ASSERT_EQ(grand.size(), 1u);
  // This new uid is the one the mention in the copied text must carry, so the tree is read before
  // the blocks are checked.
  EXPECT_NE(grand[0].uid, grandchild.uid);

  const std::vector<Block> copied = blocksOf(copy.uid);
  ASSERT_EQ(copied.size(), 3u);
  const auto& runs = copied[0].text.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(std::get<MentionRun>(runs[1]).pageUid, grand[0].uid);
  EXPECT_EQ(std::get<MentionRun>(runs[2]).pageUid, outside.uid);
  EXPECT_EQ(copied[1].props["page"], kids[0].uid);
  EXPECT_EQ(copied[2].props["page"], outside.uid);
  // The copy's links are indexed like any saved block's.
  EXPECT_EQ(cli("SELECT count(*) FROM links WHERE source_page_uid = '" + copy.uid + "'"),
            cli("SELECT count(*) FROM links WHERE source_page_uid = '" + root.uid + "'"));
  // Equal totals would also hold if the copied links still pointed at the old grandchild, so this
  // checks the target itself.
  EXPECT_EQ(cli("SELECT count(*) FROM links WHERE source_page_uid = '" + copy.uid + "' AND target_page_uid = '" +
                grand[0].uid + "'"),
            "1");
  EXPECT_EQ(cli("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(cli("PRAGMA foreign_key_check"), "");

  // At the end: after the last sibling.
  const Page last = copyOf(root, true);
  // By now the order is root, first copy, After. The copy made at the end has to pass both of the
  // others, not just its source.
  EXPECT_GT(last.sortKey, copy.sortKey);
  EXPECT_GT(last.sortKey, after.sortKey);

  // A request that says nothing about the place puts the copy right after
  // its source, before the copy made at the end.
  DuplicateRequest plain;
  plain.pageUid = after.uid;
  plain.title = [](const std::string& title, bool) { return title; };
  const Page next = awaitTask(duplicator->call(plain));
  EXPECT_GT(next.sortKey, after.sortKey);
  EXPECT_LT(next.sortKey, last.sortKey);
}

// One attachment belongs to an image block and the other serves as the page cover. Both name the
// same file hash, so the test can tell new rows from new file content.
TEST_F(DuplicatePageTest, AttachmentRowsAndCoversPointAtNewRowsOfTheSameFile) {
  const Page page = makePage("Pictures");
  // The block is saved before the attachment exists because the attachment row needs the block's
  // uid. The placeholder is replaced once both are known.
  blocks(page, {ordered_json::array()}, {{{"att", "placeholder"}}});
  const Block image = blocksOf(page.uid).at(0);
  Attachment picture{"a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1", page.uid, image.uid, std::string(64, 'e'), "png", "p.png",
                     "image/png", 10, 4, 2, {}, "h"};
  Attachment cover = picture;
  cover.uid = "c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0";
  // Without a block uid the row belongs to the page alone, which is how the loop below tells the
  // cover from the picture.
  cover.blockUid.reset();
  awaitTask(db->transaction([&](SqlSession& s) {
    AttachmentStore store(*context);
    store.insert(s, picture);
    store.insert(s, cover);
  }));
  // The statement writes props as JSON of the form {"att":"<uid>"}, bypassing the block saver.
  sql("UPDATE blocks SET props = ? WHERE uid = ?", {std::string(R"({"att":")") + picture.uid + "\"}", image.uid});
  sql("UPDATE pages SET cover = ? WHERE uid = ?", {"att:" + cover.uid, page.uid});

  const Page copy = copyOf(page);
  const std::vector<Attachment> rows =
      run([uid = copy.uid](SqlSession& s) { return AttachmentStore::attachmentsOfPage(s, uid); });
  ASSERT_EQ(rows.size(), 2u);
  const Block copiedImage = blocksOf(copy.uid).at(0);
  for (const Attachment& row : rows) {
    // The hash stays while the uid changes: the copy owns its rows but refers to the same stored
    // file.
    EXPECT_EQ(row.sha256, picture.sha256);
    EXPECT_NE(row.uid, picture.uid);
    EXPECT_NE(row.uid, cover.uid);
    // The reference is checked from both ends: the row names the copied block and that block names
    // the row; for the cover, the page names the row.
    if (row.blockUid) {
      EXPECT_EQ(*row.blockUid, copiedImage.uid);
      EXPECT_EQ(copiedImage.props["att"], row.uid);
    } else {
      EXPECT_EQ(copy.cover, "att:" + row.uid);
    }
  }

  // A cover whose row is gone is dropped.
  sql("DELETE FROM attachments WHERE uid = ?", {cover.uid});
  EXPECT_FALSE(copyOf(page).cover.has_value());
}

// Both collections sit under one project, so the relation's target is copied too. Properties,
// options, entries and links therefore all have to be mapped to new uids that agree with each
// other.
TEST_F(DuplicatePageTest, ACollectionCopyBringsItsSchemaValuesAndRelationsAlong) {
  const Page project = makePage("Project");
  const Page tasks = makeCollection("Tasks", project.uid);
  const Page people = makeCollection("People", project.uid);
  const PropertyDef tag = addProperty(tasks.uid, "Tag", PropertyType::select, {"red"});
  const PropertyDef owner = addProperty(tasks.uid, "Owner", PropertyType::relation, {}, people.uid);
  const PropertyDef due = addProperty(tasks.uid, "Due", PropertyType::date);
  const Page t1 = makeEntry(tasks, "T1");
  const Page tpl = makeEntry(tasks, "Tpl", true);
  const Page p1 = makeEntry(people, "P1");
  // Adding the relation to Tasks also created a matching property on People; its uid is kept in
  // the relation's config.
  const std::string pair = *PropertyConfig::pair(owner.config);
  const std::string red = write([&](SqlSession& s) { return collections->addOption(s, "red", tag.uid, std::nullopt, "red").uid; });
  write([&](SqlSession& s) {
    collections->setValue(s, t1.uid, tag, PropertyValue(SelectValue{red}));
    // The relative date goes on the template entry, so one value covers both the copying of
    // templates and the fixing of dates.
    collections->setValue(s, tpl.uid, due, PropertyValue(DateValue::today()));
    // The two directions are separate links, each stored under its own side's property.
    collections->addRelationLink(s, t1.uid, owner.uid, p1.uid);
    collections->addRelationLink(s, p1.uid, pair, t1.uid);
  });

  // 2026-01-15 12:00 UTC is the fixture clock's day.
  const Page copy = copyOf(project, false, clock.now());
  const std::vector<Page> kids = childrenOf(copy.uid);
  ASSERT_EQ(kids.size(), 2u);
  // The collections are told apart by title, so the test does not depend on the order of the
  // children.
  const Page& newTasks = kids[0].title == "Tasks" ? kids[0] : kids[1];
  const Page& newPeople = kids[0].title == "Tasks" ? kids[1] : kids[0];

  const auto props = run([&](SqlSession& s) { return collections->propertiesOf(s, newTasks.uid); });
  ASSERT_EQ(props.size(), 3u);
  // Properties are expected in the order they were added: Tag, Owner, Due.
  const PropertyDef& newTag = props[0];
  const PropertyDef& newOwner = props[1];
  const PropertyDef& newDue = props[2];
  EXPECT_EQ(newOwner.name, "Owner");
  EXPECT_NE(newOwner.uid, owner.uid);
  // The relation must follow the copied People collection; keeping the old target would tie the
  // copy to the original.
  EXPECT_EQ(PropertyConfig::target(newOwner.config), newPeople.uid);
  const std::string newPair = *PropertyConfig::pair(newOwner.config);
  const auto peopleProps = run([&](SqlSession& s) { return collections->propertiesOf(s, newPeople.uid); });
  // Nothing was added to People directly, so its single property is the relation's other half. The
  // next two checks need the halves to name each other, in both directions.
  ASSERT_EQ(peopleProps.size(), 1u);
  EXPECT_EQ(peopleProps[0].uid, newPair);
  EXPECT_EQ(PropertyConfig::pair(peopleProps[0].config), newOwner.uid);

  const std::string newRed = run([&](SqlSession& s) { return collections->optionsOf(s, newTag.uid).at(0).uid; });
  EXPECT_NE(newRed, red);
  std::string newT1;
  std::string newTpl;
  std::string newP1;
  // The conditional yields the variable itself, so the uid lands in newT1 for "T1" and in newTpl
  // for the only other entry.
  for (const Page& entry : childrenOf(newTasks.uid)) (entry.title == "T1" ? newT1 : newTpl) = entry.uid;
  for (const Page& entry : childrenOf(newPeople.uid)) newP1 = entry.uid;
  ASSERT_FALSE(newT1.empty());
  ASSERT_FALSE(newTpl.empty());
  ASSERT_FALSE(newP1.empty());
  const auto value = [&](const std::string& page, const PropertyDef& def) {
    return run([&](SqlSession& s) { return collections->valueOf(s, page, def.uid); });
  };
  // The stored value holds an option uid, so a plain copy of its text would still name the
  // original's option.
  EXPECT_EQ(value(newT1, newTag)->value, PropertyValue(SelectValue{newRed}).toJsonText());
  // 1768435200000 ms is 2026-01-15 00:00 UTC. The clock passed in stands at 12:00, so the fixed
  // date is the start of that day, not the moment of copying.
  EXPECT_EQ(value(newTpl, newDue)->value, PropertyValue(DateValue::absolute(DateValue::Instant(
                                                  std::chrono::milliseconds(1768435200000)))).toJsonText());
  // Without a day the relative date stays relative.
  EXPECT_EQ(value(tpl.uid, due)->value, PropertyValue(DateValue::today()).toJsonText());

  const auto links = [&](const std::string& from, const std::string& property) {
    return run([&](SqlSession& s) { return collections->linksFrom(s, from, property); });
  };
  // A size of one rules out a leftover link to the original page beside the rewritten one.
  ASSERT_EQ(links(newT1, newOwner.uid).size(), 1u);
  EXPECT_EQ(links(newT1, newOwner.uid)[0].toPageUid, newP1);
  ASSERT_EQ(links(newP1, newPair).size(), 1u);
  EXPECT_EQ(links(newP1, newPair)[0].toPageUid, newT1);
  EXPECT_EQ(links(p1.uid, pair).size(), 1u);  // the original is untouched
  EXPECT_EQ(cli("PRAGMA integrity_check"), "ok");
}

// Here only the entry is copied, not its collection or the related person. The property uids and
// the link's target therefore stay the same, and the existing P1 gains a link to the copy.
TEST_F(DuplicatePageTest, ASingleEntryKeepsItsPropertiesAndGainsTheBackLinkOfAPairedRelation) {
  const Page tasks = makeCollection("Tasks");
  const Page people = makeCollection("People");
  const PropertyDef owner = addProperty(tasks.uid, "Owner", PropertyType::relation, {}, people.uid);
  const std::string pair = *PropertyConfig::pair(owner.config);
  const Page t1 = makeEntry(tasks, "T1");
  const Page p1 = makeEntry(people, "P1");
  write([&](SqlSession& s) {
    collections->addRelationLink(s, t1.uid, owner.uid, p1.uid);
    collections->addRelationLink(s, p1.uid, pair, t1.uid);
  });
  const Page copy = copyOf(t1);
  EXPECT_EQ(copy.collectionUid, tasks.uid);
  const auto forward = run([&](SqlSession& s) { return collections->linksFrom(s, copy.uid, owner.uid); });
  ASSERT_EQ(forward.size(), 1u);
  EXPECT_EQ(forward[0].toPageUid, p1.uid);
  const auto back = run([&](SqlSession& s) { return collections->linksFrom(s, p1.uid, pair); });
  ASSERT_EQ(back.size(), 2u);
  // The original's link keeps the first place and the copy's is appended after it.
  EXPECT_EQ(back[1].toPageUid, copy.uid);
}

// A page in the trash is reported with the same code as an unknown uid, and the snapshot
// comparison shows that neither attempt leaves anything behind.
TEST_F(DuplicatePageTest, AMissingOrTrashedPageCopiesNothing) {
  const Page page = makePage("Gone");
  sql("UPDATE pages SET trashed_at = 5, trash_root_uid = uid WHERE uid = ?", {page.uid});
  const std::string before = snapshot();
  for (const std::string& uid : {page.uid, std::string(32, '0')}) {
    DuplicateRequest request;
    request.pageUid = uid;
    try {
      awaitTask(duplicator->call(request));
      // FAIL ends the test by returning rather than by throwing PageOpException, so the catch
      // below cannot mistake it for the expected error.
      FAIL() << "no failure";
    } catch (const PageOpException& error) {
      EXPECT_EQ(error.code(), PageOpException::kMissing);
    }
  }
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace vellumo
