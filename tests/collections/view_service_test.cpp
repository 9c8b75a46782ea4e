// The view service against a real database: new views list the live
// properties, copies go last, saves keep three sorts, delete and restore
// keep a view in its place, and a missing view writes nothing.
#include <gtest/gtest.h>

#include "store/collections/view_service.h"
#include "store/write/page_op_exception.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

// Takes views through creation, saving, deletion, copying and restoring with ViewService, then
// reads them back through the repository, so the stored state is checked as well as the returned
// one. Each test builds on its own earlier steps: later checks compare sort keys, configs and hlc
// values taken before, so the order of the calls matters. The last part makes calls that must fail
// and shows that neither the views table nor the sink has changed.
class ViewServiceTest : public ViewQueryTest {
 protected:
  void SetUp() override {
    ViewQueryTest::SetUp();
    views = std::make_unique<ViewService>(*repository, *unitOfWork);
  }
  // Deleted views are left out here, while view() still finds them by uid.
  std::vector<CollectionView> liveViews() {
    return run([&](SqlSession& s) { return repository->viewsOf(s, books); });
  }
  std::optional<CollectionView> view(const std::string& uid) {
    return run([&](SqlSession& s) { return repository->viewByUid(s, uid); });
  }
  // The exception comes out when the task is awaited, so that happens inside the try. An empty
  // string means success.
  std::string code(QCoro::Task<CollectionView> task) {
    try {
      awaitTask(std::move(task));
    } catch (const PageOpException& failure) {
      return failure.code();
    }
    return "";
  }

  std::unique_ptr<ViewService> views;
};

TEST_F(ViewServiceTest, NewViewsListTheLivePropertiesAndCopiesGoLast) {
  // Created before any property exists, so there is nothing to list as a column.
  const auto empty = awaitTask(views->createView(books, "Empty", ViewType::list));
  EXPECT_TRUE(empty.config.columns.empty());
  EXPECT_EQ(empty.type, ViewType::list);
  const auto a = addProperty(books, "A", PropertyType::text);
  const auto b = addProperty(books, "B", PropertyType::number);
  const auto c = addProperty(books, "C", PropertyType::checkbox);
  // B is deleted before the table view is made, so only A and C become columns.
  write([&](SqlSession& s) { schema->setPropertyDeletedIn(s, b.uid, true); });
  const auto table = awaitTask(views->createView(books, "Table", ViewType::table));
  EXPECT_EQ(table.config.columns,
            (std::vector<ViewColumn>{{a.uid, true, std::nullopt}, {c.uid, true, std::nullopt}}));
  // Pins the exact text, including key order and defaults. The third field of each column is
  // nullopt and does not appear.
  EXPECT_EQ(table.config.toJson(),
            R"({"properties":[{"uid":")" + a.uid + R"(","visible":true},{"uid":")" + c.uid +
                R"(","visible":true}],"filters":[],"sorts":[],"group":null,"cardPreview":"none","wrapCells":false})");
  EXPECT_GT(table.sortKey, empty.sortKey);

  CollectionView changed = table;
  // Five sorts go in, with A and C named twice, and three come out.
  changed.config.sorts = {{a.uid, false}, {c.uid, true}, {"title", false}, {a.uid, true}, {c.uid, false}};
  changed.config.filters = {ViewFilter{c.uid, FilterOp::checked, std::nullopt}};
  changed.config.group = BoardGroupConfig{c.uid, {"true"}, {}, true};
  changed.name = "Renamed";
  const auto saved = awaitTask(views->saveView(changed));
  EXPECT_EQ(saved.config.sorts.size(), 3u);
  // The stored config equals the returned one, so saveView hands back what it kept and not its
  // argument.
  EXPECT_EQ(view(table.uid)->config, saved.config);
  EXPECT_EQ(view(table.uid)->name, "Renamed");

  // The last view by key is deleted; the copy still goes after it.
  awaitTask(views->deleteView(table.uid));
  // The source is found by uid even though it is deleted, and its saved config is what gets
  // copied.
  const auto copy = awaitTask(views->duplicateView("Copy", table.uid));
  EXPECT_NE(copy.uid, table.uid);
  EXPECT_EQ(copy.name, "Copy");
  EXPECT_EQ(copy.config, saved.config);
  EXPECT_EQ(copy.type, ViewType::table);
  EXPECT_GT(copy.sortKey, table.sortKey);
  EXPECT_GE(reported("view", copy.uid), 1);
}

TEST_F(ViewServiceTest, DeleteAndRestoreKeepTheViewAndMissingViewsWriteNothing) {
  awaitTask(views->createView(books, "First", ViewType::table));
  const auto second = awaitTask(views->createView(books, "Second", ViewType::list));
  const std::string hlcBefore = view(second.uid)->hlc;
  awaitTask(views->deleteView(second.uid));
  // Deleting marks the row and keeps it, which is what makes restoring possible.
  EXPECT_TRUE(view(second.uid)->deletedAt);
  EXPECT_EQ(liveViews().size(), 1u);
  const std::string hlcDeleted = view(second.uid)->hlc;
  awaitTask(views->restoreView(second.uid));
  const auto restored = *view(second.uid);
  EXPECT_FALSE(restored.deletedAt);
  EXPECT_EQ(restored.name, "Second");
  // The unchanged sort key puts the view back in its old place.
  EXPECT_EQ(restored.sortKey, second.sortKey);
  EXPECT_EQ(restored.config, second.config);
  // Both the delete and the restore must give the view a new hlc.
  EXPECT_NE(hlcDeleted, hlcBefore);
  EXPECT_NE(restored.hlc, hlcDeleted);
  EXPECT_EQ(liveViews().size(), 2u);

  const auto viewRows = count("SELECT count(*) AS n FROM views");
  // Drops the reports of the calls above, so the final check sees only what the failing calls
  // send.
  sink.clear();
  EXPECT_EQ(code(views->duplicateView("X", "no-such-view")), "missing");
  try {
    awaitTask(views->deleteView("no-such-view"));
    // Reached only if deleteView does not throw; without it a silent success would pass.
    ADD_FAILURE() << "no failure";
  } catch (const PageOpException& failure) {
    EXPECT_EQ(failure.code(), "missing");
  }
  EXPECT_EQ(count("SELECT count(*) AS n FROM views"), viewRows);
  EXPECT_TRUE(sink.reports().empty());
}

}  // namespace
}  // namespace vellumo::testing
