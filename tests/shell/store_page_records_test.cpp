/*
 * Checks that a StorePageRecords over a test database finds a page by uid and reports its changes
 * until the watch is dropped. Renames are saved through the unit of work, and the test waits on a
 * flag that the watch callback clears.
 */
#include "shell/store_page_records.h"

#include "store/pages_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

struct StorePageRecordsTest : testing::PagesTest {
  void rename(const Page& page, const std::string& title) {
    Page::Changes changes;
    changes.title = title;
    const Page renamed = reload(page).copyWith(changes);
    awaitTask(unitOfWork->runLabelled("pages", [this, renamed](SqlSession& s) { return pages->save(s, renamed); }));
  }
};

TEST_F(StorePageRecordsTest, LooksUpAndFollowsOnePage) {
  StorePageRecords records(*db);
  const Page page = makePage("First");
  EXPECT_EQ(awaitTask(records.byUid(page.uid)), reload(page));
  // No stored page has this uid of 32 letters f, so the lookup ends with nullopt.
  EXPECT_EQ(awaitTask(records.byUid(std::string(32, 'f'))), std::nullopt);

  std::vector<std::optional<Page>> seen;
  bool pending = true;
  auto watch = records.watch(
      page.uid,
      [&](std::optional<Page> record) {
        seen.push_back(std::move(record));
        pending = false;
      },
      {});
  waitUntil([&] { return !pending; });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.back()->title, "First");

  // Raised before the rename, since a delivery during it would otherwise be overwritten and the
  // wait would not end.
  pending = true;
  rename(page, "Second");
  waitUntil([&] { return !pending; });
  EXPECT_EQ(seen.back()->title, "Second");

  watch.reset();
  const std::size_t count = seen.size();
  rename(page, "Third");
  QCoreApplication::processEvents();
  EXPECT_EQ(seen.size(), count) << "a dropped watch delivers nothing more";
}

}  // namespace
}  // namespace vellumo
