// The editor side of the page screen over a real database: opening and the
// retry after a failed read, the route values (reveal, pane activity, focus
// request), the read-only switch and what closing leaves behind.
#include <gtest/gtest.h>

#include "editor/engine/editor_intent.h"
#include "page_editor_fixture.h"
#include "pages/page_editor_state.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Drives PageEditorState over a real editor cache and database, with hooks in place of the widgets
// that append a word to `calls` when they run. A test builds a state with makeState, usually opens
// the session, then changes the route or the read-only flag and compares `calls`. Work the state
// puts off to a frame runs only in drawFrame, so checks before and after that call tell immediate
// work from deferred work. The states are locals of the test bodies and are gone before TearDown
// closes the cache they were given.
class PageEditorStateTest : public testing::PageEditorTest {
 protected:
  void SetUp() override {
    // The base goes first: makePage and body need the database and the saver it sets up. The three
    // blocks are stored before a state exists, so an open reads them.
    PageEditorTest::SetUp();
    page = makePage("Field notes");
    body(page, {"first line", "second line", "third line"});
  }

  // A state whose hooks write what they were asked into `calls`.
  std::unique_ptr<PageEditorState> makeState(PageScreenRoute route = {}, bool readOnly = false) {
    PageEditorHooks hooks;
    hooks.afterFrame = frames();
    // The range becomes part of the text: {7, 11} gives "reveal <uid> 7-11", and without a range
    // the text ends after the uid.
    hooks.reveal = [this](EditorController&, const std::string& uid, std::optional<std::pair<int, int>> range) {
      calls.push_back("reveal " + uid + (range ? " " + std::to_string(range->first) + "-" + std::to_string(range->second) : ""));
    };
    // The answer decides what follows: after false the state goes on to placeCaretInFirstText.
    // Nothing is recorded for false, so that case shows up as "first text" alone.
    hooks.restoreCaret = [this](EditorController&) {
      if (hasSelection) calls.push_back("restore caret");
      return hasSelection;
    };
    hooks.placeCaretInFirstText = [this](EditorController&) { calls.push_back("first text"); };
    hooks.focusTitle = [this] { calls.push_back("title"); };
    hooks.publishCommands = [this](bool active) { calls.push_back(active ? "publish" : "withdraw"); };
    hooks.firstVisibleBlockUid = [this]() -> std::optional<std::string> { return firstVisible; };
    hooks.scrollOffset = []() -> std::optional<double> { return 240.0; };
    return std::make_unique<PageEditorState>(page.uid, *cache, std::move(hooks), std::move(route), readOnly);
  }
  // Has to build the same uid as body() in the fixture. The index counts from 0, so blockUid(1) is
  // "second line".
  std::string blockUid(int i) const { return testing::numbered(("blk" + page.uid.substr(0, 6) + "_").c_str(), i); }

  Page page;
  std::vector<std::string> calls;
  // Read when the hook runs, not when the state is made, so a test may set it after makeState.
  bool hasSelection = false;
  std::optional<std::string> firstVisible;
};

TEST_F(PageEditorStateTest, AFailedOpenShowsTheFailureUntilTheRetryAttaches) {
  // One read throws and brings the counter back to 0, so the retry below reads normally.
  failingReads = 1;
  auto state = makeState();
  std::vector<EditorOpenPhase> phases;
  Subscription watch = state->subscribe([&](const PageEditorStatus& s) { phases.push_back(s.phase); });

  awaitTask(state->openSession());
  EXPECT_EQ(state->state().phase, EditorOpenPhase::failed);
  EXPECT_EQ(state->controller(), nullptr);

  awaitTask(state->retryOpen());
  // The list starts with failed: the first attempt reports no `opening`, only the retry does. The
  // outer parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(phases, (std::vector{EditorOpenPhase::failed, EditorOpenPhase::opening, EditorOpenPhase::attached}));
  ASSERT_NE(state->controller(), nullptr);
  EXPECT_EQ(state->blockCount(), 3u);
  EXPECT_TRUE(state->openEditor()->editable);
  // An attached screen has nothing to retry.
  awaitTask(state->retryOpen());
  // Still 1, so the second retry did not bind the editor again.
  EXPECT_EQ(state->state().attachments, 1);
}

TEST_F(PageEditorStateTest, TheTargetBlockIsRevealedTwoFramesAfterAttachingAndAgainOnlyWhenItChanges) {
  // Characters 7 up to 11 of "second line" are the word "line".
  auto state = makeState({.targetBlockUid = blockUid(1), .targetRange = std::pair{7, 11}});
  awaitTask(state->openSession());
  // drawFrame swaps the queue out before running it, so a callback queued during this frame waits
  // for the next one. That is why one frame is not enough.
  drawFrame();
  EXPECT_TRUE(calls.empty());
  drawFrame();
  EXPECT_EQ(calls, std::vector<std::string>{"reveal " + blockUid(1) + " 7-11"});
  EXPECT_TRUE(state->state().targetRevealed);

  struct Step {
    std::optional<std::string> target;
    bool revealed;
  };
  // The steps build on each other: the target from opening, none, a new block, the same block
  // again. The first drops the range but names the same block, and that alone reveals nothing.
  const std::vector<Step> steps = {{blockUid(1), false}, {std::nullopt, false}, {blockUid(2), true}, {blockUid(2), false}};
  for (const Step& step : steps) {
    calls.clear();
    state->setRoute({.targetBlockUid = step.target});
    drawFrame();
    drawFrame();
    EXPECT_EQ(!calls.empty(), step.revealed) << step.target.value_or("none");
  }
}

TEST_F(PageEditorStateTest, PaneActivityPublishesTheCommandsAfterTheNextFrameOnlyWhileAttached) {
  auto state = makeState({.active = true});
  state->setRoute({.active = false});
  drawFrame();
  EXPECT_TRUE(calls.empty());  // nothing bound yet

  state->setRoute({.active = true});
  awaitTask(state->openSession());
  EXPECT_EQ(calls, std::vector<std::string>{"publish"});  // at once when bound in an active pane
  // Runs what the route change before opening may have queued, so that it can't mix with the calls
  // counted below.
  drawFrame();
  calls.clear();
  state->setRoute({.active = false});
  EXPECT_TRUE(calls.empty());
  drawFrame();
  state->setRoute({.active = true});
  drawFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"withdraw", "publish"}));
}

TEST_F(PageEditorStateTest, AFocusRequestGoesToTheCaretTheFirstTextOrTheTitle) {
  struct Case {
    const char* name;
    bool attach;
    bool readOnly;
    bool selection;
    std::string expected;
  };
  // The read-only case has a selection as well, which shows that read-only is decided before the
  // caret is tried.
  const std::vector<Case> cases = {
      {"not attached yet", false, false, false, "title"},
      {"read-only", true, true, true, "title"},
      {"selection kept", true, false, true, "restore caret"},
      {"no selection", true, false, false, "first text"},
  };
  for (const Case& c : cases) {
    auto state = makeState({}, c.readOnly);
    if (c.attach) awaitTask(state->openSession());
    hasSelection = c.selection;
    calls.clear();
    state->setRoute({.focusRequest = 1});
    EXPECT_TRUE(calls.empty()) << c.name;
    drawFrame();
    EXPECT_EQ(calls, std::vector<std::string>{c.expected}) << c.name;
    state.reset();
    // The cases share one page. Emptying the cache keeps this case's editor, perhaps a read-only
    // one, from being found by the next.
    awaitTask(cache->closeAll());
  }
}

TEST_F(PageEditorStateTest, TheTrashStateSwitchesTheEditorAndBindsItAgain) {
  auto state = makeState({.active = true});
  awaitTask(state->openSession());
  calls.clear();

  state->setReadOnly(true);
  EXPECT_FALSE(state->openEditor()->editable);
  EXPECT_EQ(state->state().attachments, 2);
  // No frame is drawn here: the switch withdraws and publishes within the call, in that order.
  EXPECT_EQ(calls, (std::vector<std::string>{"withdraw", "publish"}));

  state->setReadOnly(true);
  EXPECT_EQ(state->state().attachments, 2);
  state->setReadOnly(false);
  EXPECT_TRUE(state->openEditor()->editable);
  // A screen opened for a page in the trash starts read-only.
  auto trashed = makeState({}, true);
  awaitTask(trashed->openSession());
  EXPECT_FALSE(trashed->openEditor()->editable);
}

TEST_F(PageEditorStateTest, ClosingSavesPendingWorkKeepsTheOffsetAndIgnoresLaterFrames) {
  auto state = makeState({.targetBlockUid = blockUid(0), .active = true});
  awaitTask(state->openSession());
  // Removes "third line" in the editor only; closing has to bring the change to the database,
  // where 3 - 1 = 2 blocks remain.
  state->controller()->handleIntent(DeleteBlockIntent{blockUid(2)});
  calls.clear();

  state->close();
  EXPECT_EQ(calls, std::vector<std::string>{"withdraw"});
  drawFrame();
  drawFrame();
  EXPECT_EQ(calls.size(), 1u);  // the reveal queued before closing never runs
  // The value comes from the scrollOffset hook, and the open editor can still be reached through
  // the closed state.
  EXPECT_EQ(state->openEditor()->scrollOffset, 240.0);
  EXPECT_TRUE(cache->hasLoadedEditor(page.uid));
  // The final flush runs without anyone waiting; the cache's next flush
  // waits for it to land.
  awaitTask(cache->flushAll());
  EXPECT_EQ(storedBlocks(page.uid).size(), 2u);
}

}  // namespace
}  // namespace vellumo
