// Labelled units of work, after-commit callbacks, tombstones, reports to the
// sync sink and insert validation.
#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>

#include "store/write/block_store.h"
#include "store/write/insert_validation.h"
#include "store/engine/schema.h"
#include "store/engine/sqlite_exception.h"
#include "ui_services/ui_action.h"
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Drives units of work against a real temporary database and checks what each leaves behind: rows,
// log entries, reports to the sink and notices to a view. A test hands a lambda to runLabelled,
// and awaitTask waits for the outcome and rethrows a failure, so locals captured by reference
// outlive the body. Checks that follow a failure read the tables afresh through count, which tells
// a rollback from a commit. The validation test calls its check directly and runs no SQL of its
// own.
class PageOpFailure : public AppFailure {
 public:
  PageOpFailure() : AppFailure("missing", "no such page") {}
};

class UnitOfWorkTest : public testing::WritePathTest {};

TEST_F(UnitOfWorkTest, TypedFailuresPassThroughUnloggedOthersAreLoggedUnderTheLabel) {
  try {
    // The return type is spelled out because a body that only throws would otherwise deduce void.
    awaitTask(unitOfWork->runLabelled("pages", [](SqlSession&) -> int { throw PageOpFailure(); }));
    FAIL() << "no failure";
  } catch (const PageOpFailure& failure) {
    EXPECT_EQ(failure.code(), "missing");
  }
  // Must hold before the second half, which expects exactly one entry in the same log.
  EXPECT_TRUE(log->lines().empty());

  try {
    awaitTask(unitOfWork->runLabelled("pages", [](SqlSession& s) {
      // This insert succeeds, so the zero count at the end proves a rollback and not merely that
      // nothing was written.
      s.execute("INSERT INTO meta (\"key\", value) VALUES ('k', 'v')");
      s.execute("INSERT INTO no_such_table VALUES (1)");
    }));
    FAIL() << "no failure";
  } catch (const StoreWriteFailure& failure) {
    EXPECT_EQ(failure.code(), "write");
  }
  const auto lines = log->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["area"], "pages");
  EXPECT_EQ(lines[0]["level"], "error");
  // 1 is SQLite's general error code, which it gives for a missing table.
  EXPECT_EQ(lines[0]["code"], "sqlite:1");
  EXPECT_TRUE(lines[0].contains("stack"));
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta"), 0);
}

TEST_F(UnitOfWorkTest, NestedCallbacksRunAfterTheOutermostCommitInOrderAndNeverAfterAFailure) {
  std::vector<std::string> ran;
  // Builds the same unit twice, once failing and once not. failOuter is captured by value because
  // the returned lambda outlives this call's parameter, while ran is shared by reference.
  const auto body = [&ran](bool failOuter) {
    return [&ran, failOuter](SqlSession& s) {
      EXPECT_TRUE(Transactions::afterCommit(s, [&ran] { ran.push_back("outer-1"); }));
      UnitOfWork::nested(s, [&ran](SqlSession& inner) {
        Transactions::afterCommit(inner, [&ran] { ran.push_back("inner"); });
        inner.execute("INSERT INTO meta (\"key\", value) VALUES ('inner', 'v')");
      });
      // Nothing has run while the outer unit is still open.
      EXPECT_TRUE(ran.empty());
      // Registered after the nested unit has returned, so the expected outer-1, inner, outer-2
      // shows registration order, not nesting depth, deciding the sequence.
      Transactions::afterCommit(s, [&ran] { ran.push_back("outer-2"); });
      if (failOuter) throw std::runtime_error("late failure");
    };
  };
  // The throw comes after the nested unit finished, so its row has to go with the outer
  // transaction: the count is 0 and no callback has run.
  EXPECT_THROW(awaitTask(unitOfWork->runLabelled("collections", body(true))), StoreWriteFailure);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta"), 0);

  awaitTask(unitOfWork->runLabelled("collections", body(false)));
  EXPECT_EQ(ran, (std::vector<std::string>{"outer-1", "inner", "outer-2"}));
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta"), 1);
}

TEST_F(UnitOfWorkTest, AfterCommitOutsideAUnitAnswersFalseAndNeverRuns) {
  bool ran = false;
  // run goes straight to the database without a unit of work, so there is no commit for the
  // callback to wait for and it is refused with false.
  const bool added = run([&ran](SqlSession& s) { return Transactions::afterCommit(s, [&ran] { ran = true; }); });
  EXPECT_FALSE(added);
  EXPECT_FALSE(ran);
}

TEST_F(UnitOfWorkTest, AFailingCallbackStopsTheRestAndIsAWriteFailureWithTheDataCommitted) {
  bool second = false;
  EXPECT_THROW(awaitTask(unitOfWork->runLabelled("trash", [&second](SqlSession& s) {
                 s.execute("INSERT INTO meta (\"key\", value) VALUES ('k', 'v')");
                 // Callbacks run once the commit is done, so this throw reaches the caller as a
                 // failure but cannot undo the row: the count below is 1.
                 Transactions::afterCommit(s, [] { throw std::runtime_error("callback failed"); });
                 Transactions::afterCommit(s, [&second] { second = true; });
               })),
               StoreWriteFailure);
  EXPECT_FALSE(second);
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta"), 1);
  ASSERT_EQ(log->lines().size(), 1u);
  EXPECT_EQ(log->lines()[0]["area"], "trash");
}

TEST_F(UnitOfWorkTest, TombstonesTakeOneStampEachOneTimeAndAreReported) {
  awaitTask(unitOfWork->runLabelled("attachments", [this](SqlSession& s) {
    // Four uids go in and two records come out: the repeated a and the empty uid are dropped.
    context->tombstone(s, "attachment", {"a", "a", "", "b"});
  }));
  const auto rows = run([](SqlSession& s) {
    return s.select("SELECT uid, hlc, deleted_at FROM sync_tombstones WHERE entity = 'attachment' ORDER BY hlc");
  });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text("uid"), "a");
  EXPECT_EQ(rows[1].text("uid"), "b");
  // The manual clock stands still during the unit, so both rows share deleted_at; the stamps must
  // still differ and rise in list order.
  EXPECT_LT(rows[0].text("hlc"), rows[1].text("hlc"));
  EXPECT_EQ(rows[0].integer("deleted_at"), clock.nowMs());
  EXPECT_EQ(rows[1].integer("deleted_at"), clock.nowMs());
  EXPECT_EQ(sink.reports(), (std::vector<testing::RecordingSyncSink::Report>{{"attachment", {"a", "b"}}}));

  // A second tombstone for the same record replaces the first.
  clock.advance(std::chrono::seconds(5));
  awaitTask(unitOfWork->runLabelled("attachments", [this](SqlSession& s) { context->tombstone(s, "attachment", {"a"}); }));
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_tombstones WHERE uid = 'a'"), 1);
  // The time is aliased to n because count reads a column of that name. It equals the clock after
  // the five-second advance, so the row was replaced and not kept.
  EXPECT_EQ(count("SELECT deleted_at AS n FROM sync_tombstones WHERE uid = 'a'"), clock.nowMs());
}

TEST_F(UnitOfWorkTest, EnqueueDropsRepeatsAndNeverCallsTheSinkForNothing) {
  awaitTask(unitOfWork->runLabelled("pages", [this](SqlSession& s) {
    context->enqueue(s, "page", {});
    // The first occurrence fixes the position: p2, p1, p2 becomes p2, p1, neither sorted nor
    // reversed.
    context->enqueue(s, "page", {"p2", "p1", "p2"});
  }));
  EXPECT_EQ(sink.reports(), (std::vector<testing::RecordingSyncSink::Report>{{"page", {"p2", "p1"}}}));
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_outbox"), 2);
}

TEST_F(UnitOfWorkTest, InsertValidationNamesEveryRejectedFieldInColumnOrder) {
  // Covers both kinds of rejection: page_uid is present but null, while type and the later columns
  // are absent. Each gets its own message, under the field's camel-case name.
  ColumnMap row = {{"uid", std::string("b1")}, {"page_uid", SqlValue(SqlNull{})}, {"sort_key", std::string("a0")}};
  try {
    // The flag true checks the row as a full insert, so absent columns count too. The callback
    // supplies the subject that appears in the message.
    InsertValidation::check(Schema::blocks(), row, true, [] { return "the block row"; });
    FAIL() << "accepted";
  } catch (const InvalidDataError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Sorry, the block row cannot be used for that because: \n"
              "\u2022 pageUid: This column is not nullable and doesn't have a default value. Null fields thus "
              "can't be inserted.\n"
              "\u2022 type: This value was required, but isn't present\n"
              "\u2022 createdAt: This value was required, but isn't present\n"
              "\u2022 updatedAt: This value was required, but isn't present\n"
              "\u2022 hlc: This value was required, but isn't present\n");
  }
  // An update names only the columns it writes.
  row[1].second = std::string("p1");
  // Type and the other columns are still absent, yet pass with the flag false; page_uid had to be
  // filled first.
  EXPECT_NO_THROW(InsertValidation::check(Schema::blocks(), row, false, [] { return "x"; }));
}

TEST_F(UnitOfWorkTest, ABlockWithoutATypeFailsTheWriteAndLeavesNothing) {
  Block block;
  block.uid = "b1";
  block.pageUid = "p1";
  block.sortKey = "a0";
  block.hlc = "h";
  EXPECT_THROW(awaitTask(unitOfWork->runLabelled("blocks", [this, block](SqlSession& s) {
                 BlockStore(*context).upsertBlocks(s, {block}, {});
               })),
               StoreWriteFailure);
  const auto lines = log->lines();
  ASSERT_EQ(lines.size(), 1u);
  // The caller sees only StoreWriteFailure; the log entry keeps the type of the original
  // exception.
  EXPECT_EQ(lines[0]["type"], "vellumo::InvalidDataError") << lines[0].dump();
  EXPECT_EQ(count("SELECT count(*) AS n FROM blocks"), 0);
}

class CountingHost final : public ActionHost {
 public:
  // Expectations sit inside the override so that they apply to each notice: the view still exists
  // and no specific text is passed.
  void notifyError(QObject* view, std::optional<std::string> text) override {
    ++notices;
    EXPECT_NE(view, nullptr);
    EXPECT_FALSE(text);
  }
  int notices = 0;
};

TEST_F(UnitOfWorkTest, GuardedActionsShowTheGenericNoticeForTypedFailuresOnly) {
  CountingHost host;
  auto view = std::make_unique<QObject>();
  // A coroutine lambda reaches its captures through the closure object, so the closure must
  // outlive the task; a named local does.
  const auto failing = [this]() -> QCoro::Task<void> {
    auto task = unitOfWork->runLabelled("pages", [](SqlSession& s) { s.execute("INSERT INTO nowhere VALUES (1)"); });
    co_await task;
  };
  const auto fine = [this]() -> QCoro::Task<void> {
    auto task = unitOfWork->runLabelled("pages", [](SqlSession&) {});
    co_await task;
  };
  EXPECT_TRUE(awaitTask(UiAction::runGuarded(host, view.get(), fine)));
  EXPECT_FALSE(awaitTask(UiAction::runGuarded(host, view.get(), failing)));
  EXPECT_EQ(host.notices, 1);
  // A view that is gone gets no notice; other failures are not swallowed.
  QPointer<QObject> gone = view.get();
  // The QPointer was taken while the object lived and turns null here. The next failing action
  // still answers false, but the notice count stays 1.
  view.reset();
  EXPECT_FALSE(awaitTask(UiAction::runGuarded(host, gone, failing)));
  EXPECT_EQ(host.notices, 1);
  const auto unexpected = []() -> QCoro::Task<void> {
    throw std::logic_error("not a typed failure");
    // Never reached, but it makes the lambda a coroutine, so the throw is stored in the task and
    // surfaces when awaited, not at the call.
    co_return;
  };
  EXPECT_THROW(awaitTask(UiAction::runGuarded(host, gone, unexpected)), std::logic_error);
}

}  // namespace
}  // namespace vellumo
