// The page record and its stored form, the page reads and the repository's
// stamped writes.
#include <gtest/gtest.h>

#include "store/pages/page_title.h"
#include "store/pages_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using Report = testing::RecordingSyncSink::Report;

// Adds nothing to the base fixture; it gives a name to the tests that need a database. Those on
// parsing, copying and titles are plain tests and do without one.
class PageRepositoryTest : public testing::PagesTest {};

TEST(CollectionConfigTest, ParseIsForgivingAndTheWriterKeepsItsKeys) {
  struct Case {
    std::optional<std::string> stored;
    std::optional<CollectionConfig> read;
  };
  const CollectionConfig empty;
  // Nothing stored reads as no configuration, while any stored text in these cases, even broken
  // JSON or a bare string, reads as a configuration. A value of the wrong type, such as the number
  // 3 for a label, counts as not set, and an unknown key is ignored.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {R"([1,2])", empty},
      {R"({"defaultTemplate":)", empty},
      {R"({"titleLabel":3})", empty},
      {R"("text")", empty},
      {R"({"titleLabel":null,"starter":"crm"})", CollectionConfig{std::nullopt, std::nullopt, "crm"}},
      {R"({"defaultTemplate":"t1","titleLabel":"Name","other":1})", CollectionConfig{"t1", "Name", std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(CollectionConfig::parse(c.stored), c.read) << c.stored.value_or("none");

  // The template and the label are written even when unset, as null, but the starter appears only
  // when it has a value.
  EXPECT_EQ(empty.toJson(), R"({"defaultTemplate":null,"titleLabel":null})");
  EXPECT_EQ((CollectionConfig{"t", std::nullopt, "crm"}).toJson(),
            R"({"defaultTemplate":"t","titleLabel":null,"starter":"crm"})");
}

TEST(PageRecordTest, CopyWithTellsClearingFromKeeping) {
  Page page;
  page.uid = "p";
  page.parentUid = "parent";
  page.icon = "emoji:x";
  page.title = "Old";
  // A field not named in the changes keeps its value, so the parent and the icon survive a change
  // of title.
  const Page renamed = page.copyWith({.title = "New"});
  EXPECT_EQ(renamed.title, "New");
  EXPECT_EQ(renamed.parentUid, "parent");
  EXPECT_EQ(renamed.icon, "emoji:x");
  // Set wraps the new value so that "set to nothing" differs from "not mentioned": Set of nullopt
  // clears the parent, while the unnamed title stays.
  const Page moved = page.copyWith({.parentUid = Set<std::string>(std::nullopt), .icon = Set("emoji:y")});
  EXPECT_EQ(moved.parentUid, std::nullopt);
  EXPECT_EQ(moved.icon, "emoji:y");
  EXPECT_EQ(moved.title, "Old");
}

TEST(PageTitleTest, NormalizeAndDisplay) {
  // Each line feed becomes a space, but the carriage return stays and the end is not trimmed,
  // hence the return and the space at the end.
  EXPECT_EQ(PageTitle::normalize("two\nwords\r\n"), "two words\r ");
  std::string emoji;
  for (int i = 0; i < 400; ++i) emoji += "\xF0\x9F\x98\x80";  // U+1F600, four bytes
  // The limit is 300 code points: 1200 of the 1600 bytes remain. A limit in bytes would cut the
  // text much shorter, and one in UTF-16 units would keep 150 of these characters.
  EXPECT_EQ(PageTitle::normalize(emoji), emoji.substr(0, 300 * 4));
  EXPECT_EQ(PageTitle::normalize("short"), "short");

  const PageTitleTexts texts{"Pages", "Untitled"};
  Page page;
  // No page at all shows the first text; a page whose title is blank shows the second.
  EXPECT_EQ(PageTitle::display(std::nullopt, texts), "Pages");
  page.title = " \t\xC2\xA0";  // blank, a no-break space included
  EXPECT_EQ(PageTitle::display(page, texts), "Untitled");
  // Blanks matter only for deciding whether a title is empty; a title with other text is shown
  // with its spaces.
  page.title = " Notes ";
  EXPECT_EQ(PageTitle::display(page, texts), " Notes ");
}

TEST_F(PageRepositoryTest, StoredRowsReadForgivingly) {
  // Every value here is off. The kind is matched with its case, so 'Collection' reads as a plain
  // page, the JSON array gives an empty configuration, and the flags 7 and 2 read as true though
  // they are not 1.
  insertPage("p1", "Odd", 1, "kind = 'Collection', collection_config = '[1]', is_template = 7, full_width = 2");
  const Page page = *load("p1");
  EXPECT_EQ(page.kind, PageKind::page);
  EXPECT_EQ(page.collectionConfig, CollectionConfig{});
  EXPECT_TRUE(page.isTemplate);
  EXPECT_TRUE(page.fullWidth);

  // A custom query's row, columns under a prefix; a required column missing
  // fails the read.
  const auto prefixed = run([](SqlSession& s) {
    return s.select(
        "SELECT uid AS \"p.uid\", kind AS \"p.kind\", title AS \"p.title\", sort_key AS \"p.sort_key\", "
        "is_template AS \"p.is_template\", created_at AS \"p.created_at\", updated_at AS \"p.updated_at\", "
        "edited_at AS \"p.edited_at\", full_width AS \"p.full_width\", hlc AS \"p.hlc\" FROM pages");
  });
  // Columns such as parent_uid are not selected, and the read passes without them because they may
  // be absent.
  EXPECT_EQ(Page::fromSql(prefixed.at(0), "p").title, "Odd");
  // Without the prefix the read looks for plain names such as uid, which this row does not have.
  EXPECT_THROW(Page::fromSql(prefixed.at(0)), NullValueError);
}

TEST_F(PageRepositoryTest, CreateStampsReportsIndexesAndPlacesAfterEveryChild) {
  const Page collection = makeCollection("");
  EXPECT_EQ(collection.collectionConfig, CollectionConfig{});
  EXPECT_EQ(run([&](SqlSession& s) {
              // Read as raw text, because the parsed record could not show whether the column
              // holds the full JSON or some other text that parses to an empty configuration.
              return s.select("SELECT collection_config AS c FROM pages WHERE uid = ?", {collection.uid}).at(0).text("c");
            }),
            R"({"defaultTemplate":null,"titleLabel":null})");
  EXPECT_EQ(reload(collection), collection);

  const Page parent = makePage("Parent");
  // A plain page has no configuration at all, which is not the same as the empty one of a
  // collection.
  EXPECT_EQ(parent.collectionConfig, std::nullopt);
  const Page first = makePage("First", parent.uid);
  // The first child under a parent without children gets this key.
  EXPECT_EQ(first.sortKey, "a0");
  EXPECT_EQ(first.createdAt, clock.now());
  EXPECT_EQ(first.editedAt, first.createdAt);
  // The only sibling is put in the trash before the next page is made. If trashed children were
  // passed over when placing, the second page would get 'a0' again and clash with the first once
  // that is restored.
  sql("UPDATE pages SET trashed_at = 5, trash_root_uid = uid WHERE uid = ?", {first.uid});
  const Page second = makePage("Second", parent.uid);
  EXPECT_GT(second.sortKey, first.sortKey);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE kind = 't' AND page_uid = '" + second.uid + "'"), 1);
  // Looks at the last report only, since the pages made earlier have reported as well.
  EXPECT_EQ(sink.reports().back(), (Report{"page", {second.uid}}));
}

TEST_F(PageRepositoryTest, SaveAllStampsEachRowAndKeepsTheEditTime) {
  const Page a = makePage("A");
  const Page b = makePage("B");
  sink.clear();
  // Moves the clock so that the new update time differs from the edit time, which a save must
  // leave alone.
  clock.advance(std::chrono::minutes(5));
  const auto saved = awaitTask(unitOfWork->runLabelled("pages", [&](SqlSession& s) {
    return pages->saveAll(s, {a.copyWith({.title = "Alpha"}), b.copyWith({.title = ""})});
  }));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0].hlc, saved[1].hlc);
  // Stamps rise in the order of the list, even within one call at a single clock time.
  EXPECT_LT(saved[0].hlc, saved[1].hlc);
  EXPECT_EQ(saved[0].updatedAt, clock.now());
  EXPECT_EQ(saved[1].updatedAt, clock.now());
  EXPECT_EQ(saved[0].editedAt, a.editedAt);
  EXPECT_EQ(reload(a), saved[0]);
  // Both rows go out in one report, because they were saved in one call.
  EXPECT_EQ(sink.reports(), (std::vector<Report>{{"page", {a.uid, b.uid}}}));
  // An emptied title leaves the index; a changed one is found by its new text.
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE page_uid = '" + b.uid + "'"), 0);
  // The title is "Alpha"; the match in small letters finds it.
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_words WHERE search_words MATCH 'alpha'"), 1);

  // Unchanged titles are not written again, but a damaged entry is mended.
  sql("DELETE FROM search_grams WHERE rowid = (SELECT id FROM search_rows WHERE page_uid = ?)", {a.uid});
  // The titles are the same as before, yet the save has to put back the index row deleted above.
  awaitTask(unitOfWork->runLabelled("pages", [&](SqlSession& s) {
    return pages->saveAll(s, {saved[0], saved[1]});
  }));
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_grams WHERE search_grams MATCH 'alpha'"), 1);
  // Only the page titled "Alpha" is left in the index, as the other title is still empty; the
  // repair adds no second row.
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows"), 1);

  sink.clear();
  // An empty list is allowed and leaves no report.
  awaitTask(unitOfWork->runLabelled("pages", [&](SqlSession& s) { return pages->saveAll(s, {}); }));
  EXPECT_TRUE(sink.reports().empty());
}

TEST_F(PageRepositoryTest, ReadsChunkAndTerminateOnCycles) {
  awaitTask(db->transaction([](SqlSession& s) {
    std::vector<SqlArgs> rows;
    for (int i = 0; i < 1200; ++i) rows.push_back({testing::numbered("u", i)});
    s.executeBatch("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                   "VALUES (?, 'page', '', 'a0', 1, 1, 1, 'h')",
                   rows);
  }));
  std::vector<std::string> uids;
  for (int i = 0; i < 1200; ++i) uids.push_back(testing::numbered("u", i));
  uids.push_back("u7");
  uids.push_back("missing");
  // 1202 uids go in and 1200 pages come out: the two appended last add no row and cause no
  // failure.
  EXPECT_EQ(run([&](SqlSession& s) { return PageStore::pagesByUids(s, uids); }).size(), 1200u);

  // a → b → c → a, with d below c.
  for (const char* uid : {"a", "b", "c", "d"}) insertPage(uid, uid);
  sql("UPDATE pages SET parent_uid = 'c' WHERE uid = 'a'");
  sql("UPDATE pages SET parent_uid = 'a' WHERE uid = 'b'");
  sql("UPDATE pages SET parent_uid = 'b' WHERE uid = 'c'");
  sql("UPDATE pages SET parent_uid = 'c' WHERE uid = 'd'");
  // Going down from a, the walk meets b, c, and then a again beside d. It must not follow a a
  // second time, or it would not end.
  auto subtree = run([](SqlSession& s) { return PageStore::subtreeUids(s, "a"); });
  // Sorted because the test makes no claim about the order, only that each uid appears once.
  std::sort(subtree.begin(), subtree.end());
  EXPECT_EQ(subtree, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(PageRepositoryTest, ChildrenKeysGroupsAndTemplates) {
  const Page parent = makePage("P");
  const Page x = makePage("x", parent.uid);
  const Page y = makePage("y", parent.uid);
  sql("UPDATE pages SET sort_key = 'a0' WHERE uid IN (?, ?)", {x.uid, y.uid});
  // The trashed child also gets a favourite key, used below to show that the largest key is sought
  // among trashed pages too.
  sql("UPDATE pages SET trashed_at = 3, trash_root_uid = uid, favorite_key = 'a5' WHERE uid = ?", {y.uid});
  // The last argument brings in trashed children; without it, as further down, one of the two
  // remains.
  const auto all = run([&](SqlSession& s) { return pages->childrenOf(s, parent.uid, true); });
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].uid, std::min(x.uid, y.uid));  // equal keys order by uid
  EXPECT_EQ(run([&](SqlSession& s) { return pages->childrenOf(s, parent.uid); }).size(), 1u);
  // No parent asks for the top level, where "P" is the one page so far.
  EXPECT_EQ(run([&](SqlSession& s) { return pages->childrenOf(s, std::nullopt); }).front().uid, parent.uid);
  EXPECT_EQ(run([](SqlSession& s) { return PageStore::maxFavoriteKey(s); }), "a5");
  EXPECT_EQ(run([&](SqlSession& s) { return pages->trashGroup(s, y.uid); }).size(), 1u);
  EXPECT_TRUE(run([&](SqlSession& s) { return pages->archiveGroup(s, y.uid); }).empty());
  // Without siblings there is no largest key, and the result says so with nullopt, not with an
  // empty string.
  EXPECT_EQ(run([](SqlSession& s) { return PageStore::maxSiblingSortKey(s, std::string("none")); }), std::nullopt);

  const Page collection = makeCollection("C");
  const Page entry = makeEntry(collection, "e");
  const Page t2 = makeEntry(collection, "t2", true);
  const Page t1 = makeEntry(collection, "t1", true);
  // t1 was made after t2. A capital Z sorts before a small a by its byte, so this key moves t1 to
  // the front and shows that the sort key decides, not the order of creation.
  sql("UPDATE pages SET sort_key = 'Zz' WHERE uid = ?", {t1.uid});
  const auto templates = run([&](SqlSession& s) { return PageStore::templatesOf(s, collection.uid); });
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_EQ(templates[0].uid, t1.uid);
  EXPECT_EQ(templates[1].uid, t2.uid);
  (void)entry;
}

}  // namespace
}  // namespace vellumo
