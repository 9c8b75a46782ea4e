// The compact record of the pages an export keeps: folders by parent and
// name, pages found by uid, parents and sibling order resolved once every
// page is in, and the counts of names in lower case.
#include <gtest/gtest.h>

#include "export/export_folders.h"
#include "export/export_page_index.h"

namespace vellumo {
namespace {

TEST(ExportFolders, EqualPathsAreOneFolderAndDeepChainsReadBack) {
  ExportFolders folders;
  EXPECT_EQ(folders.of(""), ExportFolders::kRoot);
  EXPECT_EQ(folders.path(ExportFolders::kRoot), "");
  const ExportFolders::Id work = folders.of("Projects/Work");
  EXPECT_EQ(folders.child(folders.of("Projects"), "Work"), work);
  EXPECT_NE(folders.of("Projects/work"), work);  // a name keeps its case
  EXPECT_NE(folders.of("Work"), work);
  EXPECT_EQ(folders.path(work), "Projects/Work");

  // Thousands of levels, and enough folders to grow the table many times.
  ExportFolders::Id deepest = ExportFolders::kRoot;
  std::string expected;
  for (int level = 0; level < 5000; ++level) {
    const std::string name = "L" + std::to_string(level);
    deepest = folders.child(deepest, name);
    expected += (level == 0 ? "" : "/") + name;
  }
  EXPECT_EQ(folders.path(deepest), expected);
  EXPECT_EQ(folders.of(expected), deepest);
  std::string out = "x/";
  folders.appendPath(work, out);
  EXPECT_EQ(out, "x/Projects/Work");
}

TEST(ExportPageIndex, FindsPagesAndResolvesParentsAndOrderOnceAllAreIn) {
  ExportPageIndexBuilder builder;
  // A child before its parent, a parent outside the index, sort keys out of
  // order and a tie broken by uid.
  builder.add({"kid", "top", "  Kid\u00A0", "b", false, false, false});
  builder.add({"top", "", "Top", "c", false, true, false});
  builder.add({"orphan", "missing", "Orphan", "a", true, false, false});
  builder.add({"b-tie", "top", "", "b", false, false, true});
  const ExportPageIndex index = builder.finish();

  ASSERT_EQ(index.size(), 4u);
  EXPECT_EQ(index.find("kid"), 0u);
  EXPECT_EQ(index.find("b-tie"), 3u);
  EXPECT_EQ(index.find("nothing"), ExportPageIndex::kNone);
  EXPECT_EQ(index.parent(0), 1u);
  EXPECT_EQ(index.parent(1), ExportPageIndex::kNone);
  EXPECT_EQ(index.parent(2), ExportPageIndex::kNone);
  EXPECT_EQ(index.parent(3), 1u);
  // By sort key, then uid: orphan (a), b-tie (b), kid (b), top (c).
  EXPECT_EQ(index.rank(2), 0u);
  EXPECT_EQ(index.rank(3), 1u);
  EXPECT_EQ(index.rank(0), 2u);
  EXPECT_EQ(index.rank(1), 3u);
  EXPECT_EQ(index.title(0), "Kid");
  EXPECT_EQ(index.title(3), "");
  EXPECT_TRUE(index.collection(1));
  EXPECT_TRUE(index.archived(2));
  EXPECT_TRUE(index.collectionTemplate(3));
  EXPECT_FALSE(index.hasRecord(0));
}

TEST(ExportPageIndex, CountsNamesInLowerCaseAsRecordsChange) {
  ExportPageIndexBuilder builder;
  for (const char* uid : {"a", "b", "c"}) builder.add({uid, "", "Été", "a0", false, false, false});
  ExportPageIndex index = builder.finish();
  index.setRecord(0, "Été", ExportFolders::kRoot);
  index.setRecord(1, "ÉTÉ", index.folders().of("Deep"));
  EXPECT_EQ(index.nameCount("été"), 2);
  EXPECT_TRUE(index.sharesName(0));
  EXPECT_EQ(index.name(1), "ÉTÉ");
  EXPECT_EQ(index.folders().path(index.folder(1)), "Deep");
  index.setRecord(1, "Other", ExportFolders::kRoot);
  EXPECT_EQ(index.nameCount("ÉTÉ"), 1);
  EXPECT_FALSE(index.sharesName(0));
  EXPECT_EQ(index.nameCount("other"), 1);
  EXPECT_EQ(index.nameCount("unknown"), 0);
}

}  // namespace
}  // namespace vellumo
