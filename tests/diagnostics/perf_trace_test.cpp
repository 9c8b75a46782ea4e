/*
 * Covers the labels that performance traces report and the life of a trace from startTrace to
 * finish. The bucket and name tests call plain functions. The others start telemetry through the
 * fixture and then look at the spans the fake client recorded: which were opened, with what data,
 * and in which order they finished. Failures are switched on in the fake to show that a caller
 * still gets a usable span and sees no exception.
 */
#include "diagnostics/perf_trace.h"

#include <gtest/gtest.h>

#include "diagnostics/client_perf_span.h"
#include "diagnostics/perf_traces.h"
#include "support/await_task.h"
#include "telemetry_fixture.h"

namespace vellumo {
namespace {

using crash_report::SpanStatus;
using testing::awaitTask;

TEST(PerfBucketTest, LabelsFollowTheFirstBoundNotExceeded) {
  // Upper bounds are inclusive: 5 is still in "1-5" and 6 opens the next bucket.
  const std::vector<std::pair<std::int64_t, std::string>> results = {{0, "0"}, {5, "1-5"}, {6, "6-30"}, {30, "6-30"},
                                                                     {31, "31+"}};
  for (const auto& [n, text] : results) EXPECT_EQ(label(resultsBucket(n)), text) << n;
  // The second argument forces the open-ended top bucket whatever the number, so 3 gives "31+" and
  // not "1-5".
  EXPECT_EQ(label(resultsBucket(3, true)), std::string("31+"));

  const std::vector<std::pair<std::int64_t, std::string>> blocks = {{0, "0-50"}, {50, "0-50"}, {51, "51-500"},
                                                                    {500, "51-500"}, {501, "500+"}};
  for (const auto& [n, text] : blocks) EXPECT_EQ(label(blocksBucket(n)), text) << n;

  const std::vector<std::pair<std::int64_t, std::string>> counts = {
      {0, "0"}, {1, "1-10"}, {10, "1-10"}, {11, "11-100"}, {100, "11-100"}, {1000, "101-1000"}, {1001, "1000+"}};
  for (const auto& [n, text] : counts) EXPECT_EQ(label(countBucket(n)), text) << n;

  // Sizes are in bytes and a megabyte is 1024 * 1024 of them. One byte over ten megabytes already
  // gets the label "11-100mb", so the labels leave no gap.
  const std::int64_t mb = 1024 * 1024;
  const std::vector<std::pair<std::int64_t, std::string>> sizes = {{10 * mb, "0-10mb"},
                                                                   {10 * mb + 1, "11-100mb"},
                                                                   {100 * mb, "11-100mb"},
                                                                   {1024 * mb, "101mb-1gb"},
                                                                   {1024 * mb + 1, "1gb+"}};
  for (const auto& [n, text] : sizes) EXPECT_EQ(label(sizeBucket(n)), text) << n;
  EXPECT_EQ(label(yesNo(true)), std::string("yes"));
  EXPECT_EQ(label(StartKind::cold), std::string("cold"));
}

// Wire names are snake case, while toString gives the type and the enumerator as written in C++.
// Renaming an enumerator must not change its wire name.
TEST(PerfBucketTest, WireNamesAndTextForms) {
  EXPECT_STREQ(wireName(PerfTrace::backupCreate), "backup_create");
  EXPECT_STREQ(wireName(PerfSegment::layoutIsolate), "layout_isolate");
  EXPECT_STREQ(wireName(PerfAttribute::lockOn), "lock_on");
  EXPECT_STREQ(wireName(PerfAttribute::recordsBucket), "records_bucket");
  EXPECT_EQ(toString(PerfTrace::mapLayout), "PerfTrace.mapLayout");
  EXPECT_EQ(toString(PerfOutcome::offline), "PerfOutcome.offline");
  EXPECT_EQ(ClientPerfSpan::statusOf(PerfOutcome::offline), SpanStatus::unavailable);
  EXPECT_EQ(ClientPerfSpan::statusOf(PerfOutcome::error), SpanStatus::internalError);
}

class PerfTraceTest : public testing::TelemetryFixture {
 protected:
  // Waits until initialization is done, as a trace started before that could not reach the client.
  void SetUp() override { awaitTask(telemetry().initialize()); }
};

TEST_F(PerfTraceTest, TraceCarriesNameOperationAttributesAndStatus) {
  auto trace = telemetry().startTrace(PerfTrace::searchQuery);
  // Fatal on failure, because the next line indexes the vector.
  ASSERT_EQ(client->transactions.size(), 1u);
  const auto span = client->transactions[0];
  EXPECT_EQ(span->operation, "search_query");
  EXPECT_EQ(span->data["op"], "vellumo.perf");
  EXPECT_EQ(span->data["origin"], "manual");

  trace->finish(PerfOutcome::ok, {{PerfAttribute::resultsBucket, resultsBucket(6)}, {PerfAttribute::filters, YesNo::yes}});
  // A second finish has to be ignored as a whole. If it got through, the count would be 2, the
  // status internalError and filters "no".
  trace->finish(PerfOutcome::error, {{PerfAttribute::filters, YesNo::no}});
  EXPECT_EQ(span->finishCount, 1);
  EXPECT_EQ(span->status, SpanStatus::ok);
  EXPECT_EQ(span->data["results_bucket"], "6-30");
  EXPECT_EQ(span->data["filters"], "yes");
}

TEST_F(PerfTraceTest, AParentClosesOnlyAfterItsChildren) {
  auto trace = telemetry().startTrace(PerfTrace::pageOpen);
  auto load = trace->child(PerfSegment::blocksLoad);
  auto fts = trace->child(PerfSegment::ftsQuery);
  // With two children open, this finish is only remembered. Its outcome and attributes are applied
  // when the last child ends, so nothing has reached the client yet.
  trace->finish(PerfOutcome::offline, {{PerfAttribute::blocksBucket, blocksBucket(501)}});
  EXPECT_TRUE(client->finishOrder.empty());
  load->finish();
  EXPECT_EQ(client->finishOrder, std::vector<std::string>({"blocks_load"}));
  // This was the last open child, so its finish closes the parent too, and page_open follows
  // fts_query in the list.
  fts->finish(PerfOutcome::error);
  EXPECT_EQ(client->finishOrder, std::vector<std::string>({"blocks_load", "fts_query", "page_open"}));
  const auto root = client->transactions[0];
  // The parent keeps the outcome it was given, offline, and does not take over the error of its
  // child.
  EXPECT_EQ(root->status, SpanStatus::unavailable);
  EXPECT_EQ(root->data["blocks_bucket"], "500+");
  EXPECT_EQ(root->children[1]->status, SpanStatus::internalError);
}

TEST_F(PerfTraceTest, ChildrenOfAnInactiveTraceStayInactive) {
  auto inactive = std::make_shared<testing::FakeClientSpan>("x", nullptr, true);
  std::shared_ptr<PerfSpan> span = std::make_shared<ClientPerfSpan>(inactive);
  // The fake returns itself as the child, so both wrappers hold one fake span. That is why the two
  // finishes below add up to 2 on the same counter.
  auto child = span->child(PerfSegment::blocksLoad);
  child->finish();
  span->finish();
  EXPECT_EQ(inactive->finishCount, 2);  // the inactive span ignores both
  EXPECT_TRUE(inactive->children.empty());
}

TEST_F(PerfTraceTest, NoopWhenOffOrNotRunningAndClientFailuresAreHidden) {
  reporter->setEnabled(false);
  // The no-op span is a single shared instance and is its own child, so comparing pointers is
  // enough, and chained calls need no null check.
  EXPECT_EQ(telemetry().startTrace(PerfTrace::appStart)->child(PerfSegment::blocksLoad), NoopPerfSpan::instance());
  EXPECT_TRUE(client->transactions.empty());
  reporter->setEnabled(true);

  client->failTransaction = true;
  EXPECT_EQ(telemetry().startTrace(PerfTrace::appStart), NoopPerfSpan::instance());
  client->failTransaction = false;

  auto trace = telemetry().startTrace(PerfTrace::mapLayout);
  // Index 0 is this trace: the failed start above threw before the fake stored a transaction.
  client->transactions[0]->failChild = true;
  EXPECT_EQ(trace->child(PerfSegment::layoutIsolate), NoopPerfSpan::instance());
  client->transactions[0]->failFinish = true;
  trace->finish(PerfOutcome::ok, {{PerfAttribute::nodesBucket, countBucket(1000)}});
  // One warning for each hidden failure: the transaction, the child and the finish.
  EXPECT_EQ(log->codes("telemetry"),
            std::vector<std::string>({"warning sdk_failed", "warning sdk_failed", "warning sdk_failed"}));

  // A different switch from reporter->setEnabled above. Turning diagnostics off must also lead to
  // the no-op span.
  awaitTask(telemetry().setDiagnosticsEnabled(false));
  EXPECT_EQ(telemetry().startTrace(PerfTrace::syncCycle), NoopPerfSpan::instance());
}

}  // namespace
}  // namespace vellumo
