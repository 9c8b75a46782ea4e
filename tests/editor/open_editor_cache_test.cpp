// The open-editor cache over an in-memory page store: the 8-editor LRU that
// never unloads a page whose save failed, shared loads, close, closeExcept,
// closeAll and flushAll, a close racing a reopen, and remote blocks reaching
// open documents without touching local edits.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "diagnostics/perf_span.h"
#include "editor/document/document_nodes.h"
#include "editor/engine/completion.h"
#include "editor/engine/open_editor_cache.h"
#include "editor_fixture.h"
#include "platform/detached_task.h"
#include "support/await_task.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::storedBlock;

// Pages of blocks in memory; saves apply to them unless the page fails.
class MemoryPages {
 public:
  // The lambdas capture this, so the object must outlive every cache built from its services; the
  // fixtures declare it before the cache for that reason.
  OpenEditorCache::Services services() {
    OpenEditorCache::Services s;
    s.blocksOf = [this](std::string pageUid) -> QCoro::Task<std::vector<Block>> {
      // Counted before the gate, so a test can see that a read has begun while it is still held.
      ++reads[pageUid];
      if (holdReads) {
        auto gate = std::make_shared<Completion>();
        readGates.push_back(gate);
        co_await gate->wait();
      }
      // Looked up after the gate: a held read returns what the page holds when it is released. A
      // page never stored gives an empty list.
      co_return pages[pageUid];
    };
    s.save = [this](BlockChanges changes) -> QCoro::Task<void> {
      if (holdSaves) {
        auto gate = std::make_shared<Completion>();
        saveGates.push_back(gate);
        co_await gate->wait();
      }
      // Tested after the gate and before any change. A held save can therefore still be made to
      // fail, and a failed one leaves the stored page as it was.
      if (failing.count(changes.pageUid) != 0) throw std::runtime_error("write");
      auto& blocks = pages[changes.pageUid];
      for (const auto& block : changes.upserted) {
        // Replaces by uid: the old copy is erased and the new one appended, so the vector is not
        // in page order after a save. Tests look blocks up by uid.
        std::erase_if(blocks, [&](const Block& b) { return b.uid == block.uid; });
        blocks.push_back(block);
      }
      for (const auto& uid : changes.removed) std::erase_if(blocks, [&](const Block& b) { return b.uid == uid; });
      ++saves;
    };
    s.pagesByUids = [this](std::vector<std::string> uids) -> QCoro::Task<std::vector<LinkedPageTitle>> {
      // Records the request even when nothing is found, so tests can tell a read without results
      // from no read at all.
      titleReads.push_back(uids);
      std::vector<LinkedPageTitle> found;
      for (const auto& page : titles) {
        // Uids without a page are left out of the answer, and the cache has to conclude from the
        // gap that they are missing.
        if (std::find(uids.begin(), uids.end(), page.uid) != uids.end()) found.push_back(page);
      }
      co_return found;
    };
    return s;
  }
  // "missing" cannot be mistaken for a block's text, which is JSON.
  std::string textOf(const std::string& page, const std::string& uid) {
    for (const auto& b : pages[page]) {
      if (b.uid == uid) return b.text.toJsonText();
    }
    return "missing";
  }

  std::map<std::string, std::vector<Block>> pages;
  std::map<std::string, int> reads;
  std::set<std::string> failing;
  // Both hold flags are looked at when a call starts. Clearing one lets later calls through but
  // does not release those already waiting; their gates must be completed.
  bool holdReads = false;
  bool holdSaves = false;
  // One gate per held call in the order the calls came, so index 0 is the first.
  std::vector<std::shared_ptr<Completion>> readGates;
  std::vector<std::shared_ptr<Completion>> saveGates;
  int saves = 0;
  // The pages by uid that titles are read from, and each read's uids.
  std::vector<LinkedPageTitle> titles;
  std::vector<std::vector<std::string>> titleReads;
};

// Started now, awaited later; the arguments live in the coroutine frame.
QCoro::Task<void> openInto(OpenEditorCache& cache, std::string page, std::shared_ptr<OpenEditor>& out) {
  // Written when the open is done, so a null out means it is still waiting. The reference must
  // stay valid until the task ends.
  out = co_await cache.open(std::move(page));
}
// Callers start out as true when they expect false, so the check cannot pass on a value that was
// never written.
QCoro::Task<void> closeInto(OpenEditorCache& cache, std::shared_ptr<OpenEditor> editor, bool& out) {
  out = co_await cache.close(std::move(editor));
}

class OpenEditorCacheTest : public ::testing::Test {
 protected:
  // Ten pages are enough to go past the limit of eight twice. Page p1 holds p1b1 "one" and p1b2
  // "two", and so on.
  OpenEditorCacheTest() {
    for (int i = 1; i <= 10; ++i) {
      const std::string page = "p" + std::to_string(i);
      store.pages[page] = {storedBlock(page + "b1", "a1", "paragraph", "one"),
                           storedBlock(page + "b2", "a2", "paragraph", "two")};
    }
  }
  std::shared_ptr<OpenEditor> open(const std::string& page) { return awaitTask(cache.open(page)); }
  // Types "x" at the start of the page's first block (as an intent would).
  static void type(OpenEditor& editor, const std::string& text = "x") {
    auto& controller = *editor.controller;
    auto first = DocumentNodes::idOf(controller.document().blockAt(0));
    // An empty selection at offset 0 makes the intent insert before the existing text: "one"
    // becomes "xone".
    controller.document().execute({edit::ChangeSelection{DocSelection{{first, 0}, {first, 0}}}});
    controller.handleIntent(InsertTextIntent{text});
  }

  testing::ManualClock clock;
  // Save delays and later page parts wait on this source, so they run when a test advances it and
  // not with real time.
  testing::ManualTimerSource timers{clock};
  MemoryPages store;
  // Declared last because it is built from the store, the clock and the timers; it is also
  // destroyed first.
  OpenEditorCache cache{store.services(), clock, timers};
};

TEST_F(OpenEditorCacheTest, KeepsEightEditorsAndNeverUnloadsOneWhoseSaveFailed) {
  // The returned editors are dropped at once. A controller still held outside would not be
  // unloaded, and the ninth open could not push out p1.
  for (int i = 1; i <= 9; ++i) open("p" + std::to_string(i));
  EXPECT_EQ(cache.loadedCount(), 8u);
  EXPECT_FALSE(cache.hasLoadedEditor("p1"));
  EXPECT_TRUE(cache.hasLoadedEditor("p2"));
  ASSERT_NE(cache.entryFor("p1"), nullptr);  // unloaded, not forgotten

  // p2's save fails: the next open passes it over and unloads p3.
  store.failing.insert("p2");
  type(*cache.entryFor("p2"));
  // Long enough for the delayed save to start, which then fails and marks the queue.
  timers.advance(500ms);
  EXPECT_EQ(cache.entryFor("p2")->saveQueue->status(), SaveStatus::failed);
  open("p10");
  EXPECT_TRUE(cache.hasLoadedEditor("p2"));
  EXPECT_FALSE(cache.hasLoadedEditor("p3"));
  EXPECT_EQ(cache.loadedCount(), 8u);

  // Opening a loaded page gives the same controller and makes it the newest.
  auto* controller = cache.entryFor("p4")->controller.get();
  // Loaded now are p2 and p4 to p10, with p4 next in line after the failing p2. Opening it makes
  // it the newest, so the open of p1 below unloads p5 instead.
  EXPECT_EQ(open("p4")->controller.get(), controller);
  open("p1");
  EXPECT_TRUE(cache.hasLoadedEditor("p4"));
  EXPECT_FALSE(cache.hasLoadedEditor("p5"));
}

TEST_F(OpenEditorCacheTest, AnEditorAScreenHoldsIsNeverEvictedAndOutlivesItsClose) {
  // p1 is the oldest, but a screen shows it: the ninth open unloads p2.
  std::shared_ptr<EditorController> shown = open("p1")->controller;
  // The test keeps the controller alone, not the OpenEditor, and that is enough to protect p1.
  for (int i = 2; i <= 9; ++i) open("p" + std::to_string(i));
  EXPECT_TRUE(cache.hasLoadedEditor("p1"));
  EXPECT_FALSE(cache.hasLoadedEditor("p2"));
  EXPECT_EQ(cache.loadedCount(), 8u);

  // Closing it unloads it for the cache; the screen's views still have a
  // whole controller and document until they let go.
  const std::weak_ptr<EditorController> gone = shown;
  EXPECT_TRUE(awaitTask(cache.close(cache.entryFor("p1"))));
  EXPECT_FALSE(cache.hasLoadedEditor("p1"));
  ASSERT_FALSE(gone.expired());
  EXPECT_EQ(shown->document().nodeCount(), 2);
  shown.reset();
  // Shows that the test held the last reference: after the close neither the cache nor the entry
  // kept the controller alive.
  EXPECT_TRUE(gone.expired());
}

TEST_F(OpenEditorCacheTest, TwoOpensOfOnePageShareOneLoad) {
  store.holdReads = true;
  std::shared_ptr<OpenEditor> first;
  std::shared_ptr<OpenEditor> second;
  auto a = openInto(cache, "p1", first);
  auto b = openInto(cache, "p1", second);
  // Both opens have started by now, yet one read is waiting, so the second joined the first
  // instead of starting its own.
  ASSERT_EQ(store.readGates.size(), 1u);
  store.readGates[0]->complete();
  awaitTask(std::move(a));
  awaitTask(std::move(b));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(store.reads["p1"], 1);
}

TEST_F(OpenEditorCacheTest, APageWithoutBlocksOpensWithOneEmptyParagraph) {
  // The page is known but has no rows. The paragraph the editor adds must be a real block that can
  // be typed in and saved.
  store.pages["empty"] = {};
  auto editor = open("empty");
  ASSERT_EQ(editor->controller->document().nodeCount(), 1);
  type(*editor, "hi");
  awaitTask(editor->flush());
  // The added paragraph is stored once, as a single new block, after text was typed in it.
  ASSERT_EQ(store.pages["empty"].size(), 1u);
  EXPECT_EQ(store.pages["empty"][0].text.toJsonText(), R"([{"t":"hi"}])");
  EXPECT_EQ(store.pages["empty"][0].sortKey, "");
}

// A long page opens with its first part; the rest arrives on the cache's
// own timers, not on the system's.
TEST_F(OpenEditorCacheTest, ALongPageGetsItsLaterPartsOnTheCachesTimers) {
  // The characters stand in ASCII order, so keys built from them sort as text in the order they
  // were made.
  static const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 700; ++i) {
    // The second character counts groups of 62 and starts at "A": 0 gives "bA0", 62 gives "bB0"
    // and 699 gives "bLH".
    const std::string key = std::string("b") + digits[10 + i / 62] + digits[i % 62];
    store.pages["long"].push_back(storedBlock("long" + std::to_string(i), key, "paragraph", "line"));
  }
  auto editor = open("long");
  auto& controller = *editor->controller;
  EXPECT_FALSE(controller.isComplete());
  EXPECT_LT(controller.document().nodeCount(), 700);
  // The limit of 100 turns makes a load that never completes fail the check below instead of
  // hanging the test.
  for (int turn = 0; turn < 100 && !controller.isComplete(); ++turn) timers.advance(1ms);
  EXPECT_TRUE(controller.isComplete());
  EXPECT_EQ(controller.document().nodeCount(), 700);
}

// A close first flushes. If that fails, the editor stays loaded and the block goes back to
// pending, so the second close can save the same edit once the store works again.
TEST_F(OpenEditorCacheTest, ACloseWhoseFinalSaveFailedKeepsItsWorkAndAnswersFalse) {
  auto editor = open("p1");
  type(*editor);
  store.failing.insert("p1");
  EXPECT_FALSE(awaitTask(cache.close(editor)));
  EXPECT_TRUE(cache.hasLoadedEditor("p1"));
  EXPECT_EQ(editor->saveQueue->pendingUids(), std::set<std::string>{"p1b1"});
  store.failing.clear();
  EXPECT_TRUE(awaitTask(cache.close(editor)));
  EXPECT_FALSE(cache.hasLoadedEditor("p1"));
  EXPECT_EQ(store.textOf("p1", "p1b1"), R"([{"t":"xone"}])");
}

// The close is held inside its save while the same page is opened again. The open must wait for
// the outcome: had it loaded a second editor, the unsaved edit would exist only in the first.
TEST_F(OpenEditorCacheTest, AReopenDuringAFailingCloseGetsTheSameEditorWithItsWork) {
  auto editor = open("p1");
  auto* controller = editor->controller.get();
  type(*editor);
  store.failing.insert("p1");
  store.holdSaves = true;
  bool closed = true;
  std::shared_ptr<OpenEditor> reopened;
  auto closing = closeInto(cache, editor, closed);
  auto opening = openInto(cache, "p1", reopened);
  EXPECT_EQ(reopened, nullptr);  // waits for the close
  // The close has reached its save and waits at the gate; completing it lets the save go on to the
  // failure.
  ASSERT_EQ(store.saveGates.size(), 1u);
  store.saveGates[0]->complete();
  awaitTask(std::move(closing));
  awaitTask(std::move(opening));
  EXPECT_FALSE(closed);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->controller.get(), controller);
  // Still one read, so the open took the surviving editor and did not load the page again.
  EXPECT_EQ(store.reads["p1"], 1);
  EXPECT_EQ(reopened->saveQueue->pendingUids(), std::set<std::string>{"p1b1"});
}

TEST_F(OpenEditorCacheTest, CloseAllKeepsOnlyThePageThatCannotSaveAndFlushAllReportsIt) {
  // With no page open there is nothing to lose, so the answer is true.
  EXPECT_TRUE(awaitTask(cache.flushAll()));
  // Each page gets its own name typed in front, so p1 holds "p1one" and a save to the wrong page
  // would show.
  for (const char* page : {"p1", "p2", "p3"}) type(*open(page), page);
  EXPECT_TRUE(awaitTask(cache.flushAll()));  // before quit: nothing lost
  for (const char* page : {"p1", "p2", "p3"}) {
    EXPECT_EQ(store.textOf(page, std::string(page) + "b1"), std::string(R"([{"t":")") + page + R"(one"}])");
  }
  type(*cache.entryFor("p2"));
  store.failing.insert("p2");
  EXPECT_FALSE(awaitTask(cache.flushAll()));
  const int before = cache.revision();
  awaitTask(cache.closeAll());
  // Two pages are closed but the revision rises by one: the whole closeAll counts as a single
  // change.
  EXPECT_EQ(cache.revision(), before + 1);
  // A closed page loses its entry, unlike one unloaded by the limit, whose entry stays.
  EXPECT_EQ(cache.entryFor("p1"), nullptr);
  EXPECT_EQ(cache.entryFor("p3"), nullptr);
  ASSERT_NE(cache.entryFor("p2"), nullptr);
  EXPECT_TRUE(cache.hasLoadedEditor("p2"));
}

TEST_F(OpenEditorCacheTest, RemoteBlocksSkipLocalEditsAndAreNotSavedBack) {
  // The page is not open, so nothing is applied and the answer is false.
  EXPECT_FALSE(cache.applyRemoteBlocks("p1", {}, {}));
  auto editor = open("p1");
  auto& controller = *editor->controller;
  std::vector<BlockChangeBatch> batches;
  auto watch = controller.changes().subscribe([&](const BlockChangeBatch& b) { batches.push_back(b); });
  type(*editor);  // p1b1 now has a pending local edit
  // Drops the batches of the typing, so whatever is in the list later must come from the remote
  // blocks.
  batches.clear();
  const Block remoteFirst = storedBlock("p1b1", "a1", "paragraph", "remote one");
  const Block remoteSecond = storedBlock("p1b2", "a2", "heading1", "remote two");
  const Block remoteNew = storedBlock("p1b9", "a15", "paragraph", "between");
  // Covers three cases at once: p1b1 has a pending edit and is skipped, p1b2 has none and is
  // replaced, p1b9 is unknown and is inserted by its sort key.
  EXPECT_TRUE(cache.applyRemoteBlocks("p1", {remoteFirst, remoteSecond, remoteNew}, {}));
  const auto drafts = controller.sync().draftsFor();
  ASSERT_EQ(drafts.size(), 3u);
  EXPECT_EQ(drafts[0].text.toJsonText(), R"([{"t":"xone"}])");  // the local version stays
  EXPECT_EQ(drafts[1].uid, "p1b9");                                 // a1 < a15 < a2
  EXPECT_EQ(drafts[2].type, "heading1");
  EXPECT_TRUE(batches.empty());  // nothing of the remote blocks is saved back

  // A block whose save is running counts as local too.
  store.holdSaves = true;
  // Typed before "xone", which makes "yxone". The flush then moves the block from pending to in
  // flight, where it stays while the gate is closed.
  type(*editor, "y");
  auto flushing = editor->flush();
  EXPECT_EQ(editor->saveQueue->inFlightUids(), std::set<std::string>{"p1b1"});
  cache.applyRemoteBlocks("p1", {storedBlock("p1b1", "a1", "paragraph", "late remote")}, {});
  // Taking the remote text here would put the document at odds with the save already on its way.
  EXPECT_EQ(controller.sync().draftsFor()[0].text.toJsonText(), R"([{"t":"yxone"}])");
  // Releases the save so that the flush can end before the fixture goes away.
  store.saveGates[0]->complete();
  awaitTask(std::move(flushing));
}

// applyDrafts is the counterpart of applyRemoteBlocks: its changes do reach the save queue. A
// draft whose uid is not in the document is skipped, neither shown nor stored.
TEST_F(OpenEditorCacheTest, RewritesFromOutsideTheEditorAreSavedLikeEdits) {
  auto editor = open("p1");
  const Block changed = storedBlock("p1b2", "a2", "paragraph", "rewritten");
  editor->controller->applyDrafts({changed, storedBlock("elsewhere", "a9", "paragraph", "skipped")});
  EXPECT_TRUE(awaitTask(editor->flush()));
  EXPECT_EQ(store.textOf("p1", "p1b2"), R"([{"t":"rewritten"}])");
  EXPECT_EQ(store.textOf("p1", "elsewhere"), "missing");
}

TEST_F(OpenEditorCacheTest, ARemoteDeleteOfTheLastBlockLeavesAFreshEmptyParagraph) {
  store.pages["solo"] = {storedBlock("s1", "a1", "paragraph", "only")};
  auto editor = open("solo");
  auto& controller = *editor->controller;
  // Puts the caret inside the block about to vanish. The selection must be cleared with it, or it
  // would point at a node that no longer exists.
  controller.document().execute({edit::ChangeSelection{DocSelection{{"s1", 2}, {"s1", 2}}}});
  store.pages["solo"].clear();  // what sync wrote before telling the editor
  EXPECT_TRUE(cache.applyRemoteBlocks("solo", {}, {"s1"}));
  ASSERT_EQ(controller.document().nodeCount(), 1);
  const auto draft = controller.sync().draftsFor().at(0);
  // A new uid is essential: with the old one, typing would bring the deleted block back on the
  // next save.
  EXPECT_NE(draft.uid, "s1");
  EXPECT_TRUE(draft.text.isEmpty());
  EXPECT_FALSE(controller.document().composer().hasSelection());
  // Typing there creates a new block; the deleted one stays deleted.
  type(*editor, "new");
  awaitTask(editor->flush());
  ASSERT_EQ(store.pages["solo"].size(), 1u);
  // The typed text is stored under the new uid, and the size of one above shows that s1 did not
  // return.
  EXPECT_EQ(store.textOf("solo", draft.uid), R"([{"t":"new"}])");
}

// What one open reports: the segments that ended and how the trace finished.
struct TraceRecord {
  std::vector<PerfSegment> segmentsEnded;
  int finishes = 0;
  PerfAttributes attributes;
};

// Serves as both the root of a trace and its segments. A root has no segment, and finishing it
// counts the trace as done; a child carries its segment and adds it to the list when finished.
// They share one record, which the test keeps after the spans are gone.
class RecordingSpan final : public PerfSpan {
 public:
  RecordingSpan(std::shared_ptr<TraceRecord> record, std::optional<PerfSegment> segment)
      : record_(std::move(record)), segment_(segment) {}
  std::shared_ptr<PerfSpan> child(PerfSegment segment) override {
    return std::make_shared<RecordingSpan>(record_, segment);
  }
  // The outcome is not recorded; the tests look at segments, the number of finishes and the root's
  // attributes.
  void finish(PerfOutcome, const PerfAttributes& attributes) override {
    if (segment_) {
      record_->segmentsEnded.push_back(*segment_);
      return;
    }
    ++record_->finishes;
    record_->attributes = attributes;
  }

 private:
  std::shared_ptr<TraceRecord> record_;
  std::optional<PerfSegment> segment_;
};

TEST_F(OpenEditorCacheTest, PagesMentionedLaterBecomeKnownOnceEach) {
  store.titles = {{"harbour", "Harbour plans", false, std::nullopt}, {"old", "Old notes", true, std::nullopt}};
  auto editor = open("p1");
  store.titleReads.clear();
  const struct {
    std::vector<std::string> asked;
    bool learned;
    std::vector<std::string> read;  // the uids read from the store; empty: no read
  } steps[] = {
      {{"harbour", "harbour"}, true, {"harbour"}},
      {{"harbour"}, false, {}},
      {{"harbour", "old", "gone"}, true, {"old", "gone"}},
  };
  // Asks in three rounds on one editor. The repeated "harbour" is read once, then not at all, and
  // in the last round the read covers just the two uids not yet known. The answer tells whether
  // anything new was learned, and a page found missing counts too.
  for (const auto& step : steps) {
    store.titleReads.clear();
    EXPECT_EQ(awaitTask(cache.loadLinkedPages(editor, step.asked)), step.learned);
    EXPECT_EQ(store.titleReads, step.read.empty() ? std::vector<std::vector<std::string>>{}
                                                   : std::vector<std::vector<std::string>>{step.read});
  }
  // Known, in the trash (missing) and not there at all (missing).
  const std::map<std::string, std::optional<std::string>> expected{
      {"harbour", "Harbour plans"}, {"old", std::nullopt}, {"gone", std::nullopt}};
  // Missing pages are remembered without a title instead of being left out, so a known gap differs
  // from a uid nobody has asked about.
  EXPECT_EQ(editor->linkedPages, expected);
}

// Has no cache of its own, because each test builds one from services with a trace hook added. The
// cache is local to the test and so is destroyed before the store and the traces it reports to.
class PageOpenTraceTest : public ::testing::Test {
 protected:
  OpenEditorCache::Services tracedServices() {
    auto services = store.services();
    // Every call starts a new record, so the length of traces is the number of traces begun. The
    // null segment makes the span a root.
    services.startPageOpenTrace = [this] {
      traces.push_back(std::make_shared<TraceRecord>());
      return std::make_shared<RecordingSpan>(traces.back(), std::nullopt);
    };
    return services;
  }
  void givePage(const std::string& page, int blocks) {
    auto& stored = store.pages[page];
    for (int i = 0; i < blocks; ++i) {
      // Starting at 10000 keeps all numbers five digits wide, so the keys sort as text in number
      // order: "a10000" up to "a10500" for 501 blocks.
      stored.push_back(storedBlock(page + "-" + std::to_string(i), "a" + std::to_string(10000 + i), "paragraph", "x"));
    }
  }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  MemoryPages store;
  std::vector<std::shared_ptr<TraceRecord>> traces;
};

// The bucket counts the blocks read; the trace ends only once the first
// frame could be drawn, after the block read's own segment.
TEST_F(PageOpenTraceTest, FinishesAfterTheFrameWithTheBucketOfTheBlocksRead) {
  // Takes both sides of each border: 50 is still in the first bucket and 51 in the second, 500 in
  // the second and 501 in the third. With 0 blocks the page shows one added paragraph, but the
  // bucket goes by what was read.
  const std::vector<std::pair<int, BlocksBucket>> cases = {{0, BlocksBucket::upTo50},   {50, BlocksBucket::upTo50},
                                                           {51, BlocksBucket::upTo500}, {500, BlocksBucket::upTo500},
                                                           {501, BlocksBucket::over500}};
  OpenEditorCache cache{tracedServices(), clock, timers};
  for (const auto& [count, bucket] : cases) {
    const std::string page = "page" + std::to_string(count);
    givePage(page, count);
    awaitTask(cache.open(page));
    ASSERT_FALSE(traces.empty());
    const auto trace = traces.back();
    // The open has returned and the read's segment has ended, but the trace itself must still be
    // running.
    EXPECT_EQ(trace->segmentsEnded, std::vector<PerfSegment>{PerfSegment::blocksLoad}) << count;
    EXPECT_EQ(trace->finishes, 0) << count << " blocks: finished before the frame";
    // Runs the timers that are due without moving the clock; the trace finishes in that turn and
    // not inside open().
    timers.advance(0ms);
    EXPECT_EQ(trace->finishes, 1) << count;
    EXPECT_EQ(trace->attributes, (PerfAttributes{{PerfAttribute::blocksBucket, bucket}})) << count;
  }
  // Opening a page already loaded starts no trace.
  const auto started = traces.size();
  // Five pages are below the limit of eight, so page50 is still loaded and no blocks are read for
  // it.
  awaitTask(cache.open("page50"));
  EXPECT_EQ(traces.size(), started);
}

// A page closed while its blocks load, or whose read fails, reports nothing.
TEST_F(PageOpenTraceTest, AnOpenThatNeverCompletesLeavesItsTraceUnfinished) {
  givePage("closed", 3);
  store.holdReads = true;
  OpenEditorCache cache{tracedServices(), clock, timers};
  std::shared_ptr<OpenEditor> opened;
  auto opening = openInto(cache, "closed", opened);
  ASSERT_EQ(store.readGates.size(), 1u);
  // An empty list of pages to keep closes the page while its read is still held at the gate.
  awaitTask(cache.closeExcept({}));
  store.readGates[0]->complete();
  awaitTask(std::move(opening));
  // Gives a finish that had been scheduled by mistake the chance to run before it is checked.
  timers.advance(10ms);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]->finishes, 0);
  ASSERT_NE(opened, nullptr);
  // The waiting caller still gets its entry back, but without a controller, so code that awaits an
  // open has to allow for a page closed meanwhile.
  EXPECT_EQ(opened->controller, nullptr);

  store.holdReads = false;
  auto failing = tracedServices();
  failing.blocksOf = [](std::string) -> QCoro::Task<std::vector<Block>> {
    throw std::runtime_error("read");
    // Never reached, but a co_return makes the lambda a coroutine. The exception then arrives when
    // the task is awaited and not at the call.
    co_return {};
  };
  OpenEditorCache broken{failing, clock, timers};
  // The read's error passes through open() to the caller.
  EXPECT_THROW(awaitTask(broken.open("p1")), std::runtime_error);
  timers.advance(10ms);
  ASSERT_EQ(traces.size(), 2u);
  // The trace had begun before the read, so it exists, but the blocksLoad segment is not reported
  // for a read that threw.
  EXPECT_TRUE(traces[1]->segmentsEnded.empty());
  EXPECT_EQ(traces[1]->finishes, 0);
}

}  // namespace
}  // namespace vellumo
