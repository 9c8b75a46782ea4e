// The index an export keeps of its pages and attachments: pages found by
// uid, parents, groups and sibling order resolved once every page is in,
// records and the counts of names in lower case, attachment paths and
// contents, the list of files read back through a second connection, and
// the cache of the pages that links lead to.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <QTemporaryDir>

#include "export/export_page_index.h"
#include "export/export_target_cache.h"

namespace vellumo {
namespace {

using Entry = ExportPageIndex::Entry;

std::vector<std::string> groupOf(const ExportPageIndex& index, ExportPageIndex::Position group) {
  std::vector<std::string> uids;
  index.forEachInGroup(group, [&uids](const Entry& page) { uids.push_back(page.uid); });
  return uids;
}

ExportPageIndex::Position at(const ExportPageIndex& index, const std::string& uid) {
  return index.positionOf(uid).value_or(-100);
}

TEST(ExportPageIndex, FindsPagesAndResolvesGroupsAndOrderOnceAllAreIn) {
  ExportPageIndex index;
  // A child before its parent, a parent outside the index, sort keys out of
  // order, a tie broken by uid, archived pages under an archived and a live
  // parent, a page that is its own parent and a uid given twice.
  index.add({"kid", "top", "  Kid\u00A0", "b", false, false, false});
  index.add({"top", "", "Top", "c", false, true, false});
  index.add({"orphan", "missing", "Orphan", "a", true, false, false});
  index.add({"b-tie", "top", "   ", "b", false, false, true});
  index.add({"old-kid", "orphan", "Old kid", "a", true, false, false});
  index.add({"gone-kid", "top", "Gone kid", "d", true, false, false});
  index.add({"loop", "loop", "Loop", "a", false, false, false});
  index.add({"kid", "", "Second kid", "z", false, false, false});
  // Top pages with and without subpages.
  index.add({"top-2", "", "Top 2", "e", false, false, false});
  index.add({"top-2-kid", "top-2", "Kid 2", "a", false, false, false});
  index.add({"top-3", "", "Top 3", "f", false, false, false});
  index.add({"top-4", "", "Top 4", "g", false, false, false});
  index.add({"top-4-kid", "top-4", "Kid 4", "a", false, false, false});
  index.finish();

  ASSERT_EQ(index.size(), 12u);
  EXPECT_FALSE(index.find("nothing"));
  EXPECT_FALSE(index.positionOf("nothing"));
  const std::optional<Entry> kid = index.find("kid");
  ASSERT_TRUE(kid);
  EXPECT_EQ(kid->at, 1);
  EXPECT_EQ(index.positionOf("kid"), 1);
  EXPECT_EQ(kid->title, "Kid");
  EXPECT_FALSE(kid->record);
  EXPECT_EQ(index.find("b-tie")->title, "");
  EXPECT_TRUE(index.find("top")->collection);
  EXPECT_TRUE(index.find("orphan")->archived);
  EXPECT_TRUE(index.find("b-tie")->collectionTemplate);

  EXPECT_EQ(groupOf(index, ExportPageIndex::kRootGroup), (std::vector<std::string>{"top", "top-2", "top-3", "top-4"}));
  EXPECT_EQ(groupOf(index, at(index, "top")), (std::vector<std::string>{"b-tie", "kid"}));
  EXPECT_EQ(groupOf(index, ExportPageIndex::kArchiveGroup), (std::vector<std::string>{"orphan", "gone-kid"}));
  EXPECT_EQ(groupOf(index, at(index, "orphan")), (std::vector<std::string>{"old-kid"}));
  EXPECT_EQ(groupOf(index, at(index, "loop")), (std::vector<std::string>{"loop"}));

  // Stepping through a group by rank gives its pages that have subpages
  // in the same order.
  const std::optional<Entry> first = index.nextParentInGroup(ExportPageIndex::kRootGroup, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->uid, "top");
  const std::optional<Entry> second = index.nextParentInGroup(ExportPageIndex::kRootGroup, first->rank);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->uid, "top-2");
  EXPECT_EQ(index.nextParentInGroup(ExportPageIndex::kRootGroup, second->rank)->uid, "top-4");
  EXPECT_FALSE(index.nextParentInGroup(ExportPageIndex::kRootGroup, index.find("top-4")->rank));
  EXPECT_FALSE(index.nextParentInGroup(at(index, "top"), 0));
}

TEST(ExportPageIndex, CountsNamesInLowerCaseAsRecordsChange) {
  ExportPageIndex index;
  for (const char* uid : {"a", "b", "c"}) index.add({uid, "", "Été", "a0", false, false, false});
  index.finish();
  index.setRecord(at(index, "a"), {"Été", ""});
  index.setRecord(at(index, "b"), {"ÉTÉ", "Deep/Er"});
  EXPECT_EQ(index.nameCount("été"), 2);
  EXPECT_TRUE(index.find("a")->sharesName);
  EXPECT_FALSE(index.find("c")->sharesName);
  EXPECT_EQ(index.find("b")->record, (ExportRecord{"ÉTÉ", "Deep/Er"}));
  std::vector<std::string> names;
  index.forEachNameIn("deep/er", [&names](const std::string& key) { names.push_back(key); });
  EXPECT_EQ(names, (std::vector<std::string>{"été"}));

  index.setRecord(at(index, "b"), {"Other", ""});
  EXPECT_EQ(index.nameCount("ÉTÉ"), 1);
  EXPECT_FALSE(index.find("a")->sharesName);
  EXPECT_EQ(index.nameCount("other"), 1);
  EXPECT_EQ(index.nameCount("unknown"), 0);
  names.clear();
  index.forEachNameIn("deep/er", [&names](const std::string& key) { names.push_back(key); });
  EXPECT_TRUE(names.empty());
}

TEST(ExportPageIndex, KeepsAttachmentPathsAndContentsByExactKey) {
  ExportPageIndex index;
  EXPECT_FALSE(index.attachmentPath("att-1"));
  // Far more than fit the engine's cache of the index.
  constexpr int kCount = 20000;
  const auto pathOf = [](int i) { return "attachments/shot " + std::to_string(i) + std::string(i % 40, '*') + ".png"; };
  for (int i = 0; i < kCount; ++i) index.setAttachmentPath("att-" + std::to_string(i), pathOf(i));
  for (int i = 0; i < kCount; i += 997) EXPECT_EQ(index.attachmentPath("att-" + std::to_string(i)), pathOf(i)) << i;
  // The first path given stays; keys that share a start or differ in case
  // only are other keys.
  index.setAttachmentPath("att-1", "attachments/other.png");
  EXPECT_EQ(index.attachmentPath("att-1"), pathOf(1));
  EXPECT_FALSE(index.attachmentPath("att-"));
  EXPECT_FALSE(index.attachmentPath("ATT-1"));
  EXPECT_FALSE(index.attachmentPath(""));

  index.addContent("abc.png", "attachments/a.png");
  index.addContent("ABC.png", "attachments/a (2).png");
  EXPECT_EQ(index.contentPath("abc.png"), "attachments/a.png");
  EXPECT_FALSE(index.contentPath("abc"));
  std::vector<std::string> order;
  for (auto content = index.nextContent(0); content; content = index.nextContent(content->at)) {
    order.push_back(content->key + " " + content->path);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"abc.png attachments/a.png", "ABC.png attachments/a (2).png"}));
}

TEST(ExportPageIndex, ListsTheRecordedFilesInOrderAlsoThroughAReaderOfItsFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path file = folder.filePath("pages.index").toStdString();
  ExportPageIndex index(file);
  index.add({"one", "", "One", "a", false, false, false});
  index.add({"table", "", "Table", "b", false, true, false});
  index.add({"unnamed", "", "Unnamed", "c", false, false, false});
  index.add({"three", "", "Three", "d", false, false, false});
  index.finish();
  for (const char* uid : {"one", "table", "three"}) index.setRecord(at(index, uid), {uid, ""});
  EXPECT_EQ(index.fileCount(), 4u);  // the collection has its table too

  std::vector<std::string> recorded;
  for (auto page = index.nextRecorded(0); page; page = index.nextRecorded(page->at)) recorded.push_back(page->uid);
  EXPECT_EQ(recorded, (std::vector<std::string>{"one", "table", "three"}));
  // Asked again from any page, and after a record changed midway, the
  // list is the index's as it is then.
  EXPECT_EQ(index.nextRecorded(0)->uid, "one");
  const auto table = index.nextRecorded(at(index, "one"));
  EXPECT_EQ(index.nextRecorded(at(index, "one"))->uid, "table");
  index.setRecord(at(index, "unnamed"), {"unnamed", ""});
  EXPECT_EQ(index.nextRecorded(table->at)->uid, "unnamed");
  EXPECT_EQ(index.nextRecorded(at(index, "unnamed"))->uid, "three");
  EXPECT_FALSE(index.nextRecorded(at(index, "three")));
  EXPECT_FALSE(index.nextRecorded(at(index, "three")));
  EXPECT_EQ(index.nextRecorded(at(index, "table"))->uid, "unnamed");
  EXPECT_EQ(index.fileCount(), 5u);

  index.commit();
  ExportPageIndex::Reader reader(file);
  std::vector<std::string> read;
  for (auto page = reader.nextRecorded(0); page; page = reader.nextRecorded(page->at)) {
    read.push_back(page->uid + (page->collection ? " (collection)" : ""));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"one", "table (collection)", "unnamed", "three"}));
  EXPECT_EQ(reader.nextRecorded(at(index, "one"))->uid, "table");
  // The index goes on answering beside its reader.
  EXPECT_EQ(index.find("three")->record, (ExportRecord{"three", ""}));
}

std::string describe(const Entry& page) {
  return std::to_string(page.at) + " " + page.uid + " [" + page.title + "] rank " + std::to_string(page.rank) +
         (page.archived ? " archived" : "") + (page.collection ? " collection" : "") +
         (page.collectionTemplate ? " template" : "") + (page.sharesName ? " shared" : "") +
         (page.record ? " in [" + page.record->folder + "] as [" + page.record->name + "]" : " unrecorded");
}

// Each page of `targets`, which find() must give by its uid.
std::map<std::string, std::string> described(const ExportTargets& targets) {
  std::map<std::string, std::string> out;
  for (const ExportPageIndex::Entry& page : targets) {
    EXPECT_EQ(targets.find(page.uid), &page) << page.uid;
    out[page.uid] = describe(page);
  }
  EXPECT_EQ(targets.find("missing"), nullptr);
  return out;
}

TEST(ExportTargetCache, AnswersAsTheIndexAndKeepsNoMorePagesThanItsLargestRequest) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path file = folder.filePath("pages.index").toStdString();
  ExportPageIndex index(file);
  constexpr int kPages = 6000;
  const auto uidOf = [](int i) { return "p" + std::to_string(100000 + i); };
  for (int i = 0; i < kPages; ++i) {
    index.add({uidOf(i), "", i % 7 == 0 ? "" : "Page " + std::to_string(i % 50), "a" + std::to_string(100000 + i),
               i % 11 == 0, i % 13 == 0, i % 17 == 0});
  }
  index.finish();
  // Every page but one in three has a record; names repeat, so some are
  // shared.
  for (int i = 0; i < kPages; ++i) {
    if (i % 3 != 0) index.setRecord(at(index, uidOf(i)), {"Name " + std::to_string(i % 500), i % 2 ? "Deep/Er" : ""});
  }
  index.commit();
  ExportPageIndex::Reader direct(file);
  ExportPageIndex::Reader cached(file);
  ExportTargetCache cache(cached);

  const auto expected = [&direct](const std::vector<std::string>& uids) {
    ExportTargets found;
    direct.findAll(std::vector<std::string_view>(uids.begin(), uids.end()), found);
    return described(found);
  };
  // One list filled again for every request, as the export's files fill
  // theirs: nothing of an earlier request (a page, its record) may show.
  ExportTargets found;
  const auto throughCache = [&cache, &found](const std::vector<std::string>& uids) {
    found.clear();
    cache.findAll(std::vector<std::string_view>(uids.begin(), uids.end()), found);
    return described(found);
  };
  std::vector<std::string> few = {"missing", uidOf(1), uidOf(3), uidOf(13), uidOf(14), uidOf(22)};
  std::sort(few.begin(), few.end());
  const std::map<std::string, std::string> fewFound = expected(few);
  ASSERT_EQ(fewFound.size(), 5u);
  EXPECT_TRUE(fewFound.at(uidOf(14)).find(" shared") != std::string::npos) << fewFound.at(uidOf(14));
  EXPECT_EQ(throughCache(few), fewFound);
  EXPECT_EQ(cache.size(), 5u);
  EXPECT_EQ(throughCache(few), fewFound);  // now from what the cache kept
  EXPECT_EQ(cache.size(), 5u);

  // A request larger than the least room widens it; the cache never keeps
  // more than its room, and what it does not keep is still found.
  std::vector<std::string> many;
  for (int i = 0; i < 5000; ++i) many.push_back(uidOf(i));
  std::sort(many.begin(), many.end());
  EXPECT_EQ(throughCache(many), expected(many));
  EXPECT_EQ(cache.room(), 5000u);
  EXPECT_EQ(cache.size(), 5000u);
  std::vector<std::string> rest;
  for (int i = 4000; i < kPages; ++i) rest.push_back(uidOf(i));
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(throughCache(rest), expected(rest));
  EXPECT_EQ(cache.size(), 5000u);
  EXPECT_EQ(throughCache(few), fewFound);
}

}  // namespace
}  // namespace vellumo
