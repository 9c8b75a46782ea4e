// Which blocks of which pages link to any page of a set, in one query.
#include <gtest/gtest.h>

#include <cstdio>

#include "store/pages/backlinks_store.h"
#include "store/pages_fixture.h"
#include "store/write/save_blocks.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;

// Saves pages whose blocks mention other pages and then asks which blocks link to a given set of
// targets. The links are not inserted by hand: they come from saving block text through the real
// saver, so these tests cover the write side as well as the query. Archived and trashed states are
// set by SQL afterwards, when the links already exist.
class BacklinksStoreTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
  }
  // One block per list of mentioned pages.
  void mentions(const Page& page, const std::vector<std::vector<std::string>>& blocks) {
    BlockChanges changes{page.uid, {}, {}};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // Each block's text starts with a plain run, followed by one page run per target, so a block
      // with two targets yields two links.
      ordered_json runs = ordered_json::array({{{"t", "x"}}});
      for (const std::string& target : blocks[i]) runs.push_back({{"p", target}});
      Block block;
      // Counting from 10 keeps the numbers equally wide for up to 90 blocks, so the sort keys
      // below compare as text in block order.
      block.uid = page.uid.substr(0, 30) + testing::numbered("", static_cast<long>(10 + i));
      block.pageUid = page.uid;
      block.sortKey = testing::numbered("a", static_cast<long>(10 + i));
      block.type = "paragraph";
      block.text = BlockText::fromJson(runs);
      changes.upserted.push_back(std::move(block));
    }
    awaitTask(saver->call(std::move(changes)));
  }
  // Sorts the pairs, which loses the store's own order. The test of the newest rows therefore
  // reads the store directly.
  std::vector<std::pair<std::string, std::string>> forPages(std::vector<std::string> targets, bool archived = false) {
    const auto rows =
        run([targets, archived](SqlSession& s) { return BacklinksStore::forPages(s, targets, archived); });
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [target, link] : rows) out.emplace_back(target, link.sourceBlockUid);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::unique_ptr<SaveBlocks> saver;
};

TEST_F(BacklinksStoreTest, OnePairPerLinkingBlockAndTargetWithTrashedTemplatesAndArchivedLeftOut) {
  const Page a = makePage("A");
  const Page b = makePage("B");
  const Page source = makePage("Source");
  const Page archived = makePage("Archived");
  const Page trashed = makePage("Trashed");
  mentions(source, {{a.uid, b.uid}, {a.uid}});
  mentions(a, {{a.uid}});  // a target linking to itself is listed too
  mentions(archived, {{a.uid}});
  mentions(trashed, {{a.uid}});
  sql("UPDATE pages SET archived_at = 5 WHERE uid = ?", {archived.uid});
  sql("UPDATE pages SET trashed_at = 5, trash_root_uid = uid WHERE uid = ?", {trashed.uid});

  const auto rows = forPages({a.uid, b.uid});
  EXPECT_EQ(rows.size(), 4u);  // source: two blocks to A, one to B; A to itself
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == b.uid; }), 1);
  // Asking for archived pages adds one row, 4 + 1 = 5. The trashed page's link stays out even
  // then.
  EXPECT_EQ(forPages({a.uid, b.uid}, true).size(), 5u);
  EXPECT_TRUE(forPages({}).empty());
}

TEST_F(BacklinksStoreTest, OnlyTheFirstFiveHundredTargetsAndTheTwoHundredNewestRows) {
  std::vector<std::string> targets;
  for (int i = 0; i < 600; ++i) {
    // Room for 32 hex digits and the terminator. Padding with zeros makes all the uids equally
    // long.
    char uid[33];
    std::snprintf(uid, sizeof uid, "%032x", i + 1);
    targets.emplace_back(uid);
  }
  const Page late = makePage("Late");
  // Index 550 is the 551st target, past the first 500, so its link is not found although it is
  // stored.
  mentions(late, {{targets[550]}});
  EXPECT_TRUE(forPages(targets).empty());

  const Page target = makePage("Target");
  for (int i = 0; i < 210; ++i) {
    // Gives each linking page its own millisecond. Of the pages 0 to 209 the newest 200 remain,
    // which are 209 down to 10.
    clock.advance(std::chrono::milliseconds(1));
    mentions(makePage(testing::numbered("Linker ", i)), {{target.uid}});
  }
  const auto rows = run([&](SqlSession& s) { return BacklinksStore::forPages(s, {target.uid}, false); });
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows.front().second.title, "Linker 209");
  EXPECT_GE(rows.back().second.editedAt, rows[0].second.editedAt - std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace vellumo
