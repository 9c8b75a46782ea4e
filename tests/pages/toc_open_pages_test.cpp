// The set of pages whose table of contents is open: what a stored value
// gives, that nothing a store or a stored value does escapes as a failure,
// and that a run reads the store once.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "pages/toc_open_pages.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::FakePreferenceStore;
using Uids = std::vector<std::string>;

std::size_t sidebarEntries(testing::LogCapture& log) {
  std::size_t n = 0;
  for (const std::string& entry : log.entries()) n += entry.rfind("sidebar/", 0) == 0 ? 1 : 0;
  return n;
}

struct StoredCase {
  const char* name;
  std::optional<std::string> stored;  // none: the key is absent
  bool failingRead;
  Uids expected;  // after a page "open" was toggled on before the read
  std::size_t logged;
};

TEST(TocOpenPagesTest, AStoredValueGivesTheSetOrKeepsTheCurrentOne) {
  const std::vector<StoredCase> cases = {
      {"absent", std::nullopt, false, {"open"}, 0},
      {"list", R"(["p2","p1","p2"])", false, {"p2", "p1"}, 0},
      {"empty list", "[]", false, {}, 0},
      {"not JSON", "[p1, p2", false, {"open"}, 0},
      {"nested too deeply", std::string(300000, '[') + std::string(300000, ']'), false, {"open"}, 1},
      {"JSON object", R"({"p1":true})", false, {"open"}, 1},
      {"list with a number", R"(["p1",2])", false, {"open"}, 1},
      {"failing store", R"(["p1"])", true, {"open"}, 1},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    TocOpenPages pages;
    auto scratch = std::make_shared<FakePreferenceStore>();
    awaitTask(pages.toggle(scratch, "open"));
    auto prefs = std::make_shared<FakePreferenceStore>();
    if (c.stored) prefs->values[TocOpenPages::kKey] = *c.stored;
    if (c.failingRead) prefs->failingReads.insert(TocOpenPages::kKey);
    EXPECT_NO_THROW(awaitTask(pages.load(prefs)));
    EXPECT_EQ(pages.state(), c.expected);
    EXPECT_EQ(sidebarEntries(log), c.logged);
  }
}

TEST(TocOpenPagesTest, ToggleAddsInOrderRemovesAgainAndSurvivesAFailedWrite) {
  testing::LogCapture log;
  TocOpenPages pages;
  auto prefs = std::make_shared<FakePreferenceStore>();
  std::vector<Uids> published;
  const Subscription listening = pages.subscribe([&](const Uids& uids) { published.push_back(uids); });

  awaitTask(pages.toggle(prefs, "b"));
  awaitTask(pages.toggle(prefs, "a"));
  EXPECT_EQ(prefs->values[TocOpenPages::kKey], R"(["b","a"])");
  awaitTask(pages.toggle(prefs, "b"));
  EXPECT_EQ(prefs->values[TocOpenPages::kKey], R"(["a"])");
  EXPECT_FALSE(pages.contains("b"));
  EXPECT_EQ(published, (std::vector<Uids>{{"b"}, {"b", "a"}, {"a"}}));

  // The panel follows the new set even when the list cannot be written.
  prefs->failingWrites.insert(TocOpenPages::kKey);
  EXPECT_NO_THROW(awaitTask(pages.toggle(prefs, "c")));
  EXPECT_TRUE(pages.contains("c"));
  EXPECT_EQ(prefs->values[TocOpenPages::kKey], R"(["a"])");
  EXPECT_EQ(sidebarEntries(log), 1u);
}

TEST(TocOpenPagesTest, OnlyTheFirstLoadOfARunReadsTheStore) {
  TocOpenPages pages;
  auto prefs = std::make_shared<FakePreferenceStore>();
  prefs->values[TocOpenPages::kKey] = R"(["first"])";
  awaitTask(pages.load(prefs));
  prefs->values[TocOpenPages::kKey] = R"(["second"])";
  awaitTask(pages.load(prefs));
  EXPECT_EQ(pages.state(), Uids{"first"});

  // A read that failed is not tried again either.
  TocOpenPages failed;
  auto broken = std::make_shared<FakePreferenceStore>();
  broken->failingReads.insert(TocOpenPages::kKey);
  awaitTask(failed.load(broken));
  broken->failingReads.clear();
  broken->values[TocOpenPages::kKey] = R"(["late"])";
  awaitTask(failed.load(broken));
  EXPECT_TRUE(failed.state().empty());
}

}  // namespace
}  // namespace vellumo
