// The app root's commands, keys, editor slot and first-frame notices, with
// a fake URL opener, fake views and a recorded tabs arrangement.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "startup/app_root_state.h"
#include "ui_services/action_host.h"
#include "support/fake_url_opener.h"

namespace vellumo {
namespace {

using kits::FwTargetPlatform;

using testing::FakeUrlOpener;

// The calls go into one list in the order they arrive, so a test can compare order and number
// together.
class FakeViews final : public AppRootViews {
 public:
  void showAbout() override { shown.push_back("about"); }
  void showReleaseNotes() override { shown.push_back("release notes"); }
  void showCredits() override { shown.push_back("credits"); }
  void focusPane(const std::string& paneId) override { shown.push_back("focus " + paneId); }
  std::vector<std::string> shown;
};

struct Pushed {
  QString text;
  NoticeKind kind;
};

class RecordingNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString& text, NoticeKind kind, NoticeAction) override {
    pushed.push_back({text, kind});
    // Returns a running number starting at 1, so two notices do not share an id.
    return int(pushed.size());
  }
  std::vector<Pushed> pushed;
};

// Stands in for a page editor: the tests set accepts and caret to choose its condition, then read
// sent and popups. The key hook and the changed signal come from the base class.
class FakeEditor final : public PageEditorCommandTable {
 public:
  bool acceptsCommands() const override { return accepts; }
  std::optional<std::string> caretBlockUid() const override { return caret; }
  void send(const EditorMenuIntent& intent) override { sent.push_back(intent); }
  void showHighlightPicker() override { popups.push_back("highlight"); }
  void showTextColours() override { popups.push_back("colours"); }
  void showBlockMenu() override { popups.push_back("block menu"); }
  // Setting accepts does not announce itself; the root takes note of it once this signal is sent.
  void touch() { emit changed(); }

  bool accepts = true;
  std::optional<std::string> caret = "b1";
  std::vector<EditorMenuIntent> sent;
  std::vector<std::string> popups;
};

// A count of 1 gives a plain tab without a split, and active is then ignored. With 3 and 1 the
// panes are pane0 to pane2 showing p0 to p2, and pane1 is active.
TabsState tabsWithPanes(int count, int active) {
  TabsState state;
  if (count == 1) {
    state.tabs.push_back(WorkspaceTab::single("t1", TabRoute::page("p0")));
  } else {
    SplitLayout split;
    for (int i = 0; i < count; ++i) split.panes.push_back({"pane" + std::to_string(i), TabRoute::page("p" + std::to_string(i))});
    split.active = active;
    state.tabs.push_back(WorkspaceTab::fromSplit("t1", split));
  }
  state.activeTabId = "t1";
  return state;
}

class AppRootStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalizationScope::install(&context, Locale::parse("en"), std::nullopt, false);
    make();
  }
  // Builds the root under test, and may be called again to replace it with other links or another
  // platform.
  void make(AppLinks links = {"hello@example.org", QUrl("https://community.example.org/")},
            FwTargetPlatform platform = FwTargetPlatform::linux) {
    // The old root goes before a new one is made on the same context and views, so the two do not
    // exist side by side.
    root.reset();
    AppRootState::Deps deps;
    // Returns the fixture's member by reference, so a test can assign a new arrangement to tabs
    // after the root is made and the root sees it.
    deps.tabs = [this]() -> const TabsState& { return tabs; };
    deps.sendTabs = [this](const TabsEvent& event) {
      sentTabs.push_back(event);
      // Moves the active pane as the real tabs would, so that a following switch starts from the
      // new pane. Other events are recorded without changing the arrangement.
      if (const auto* focus = std::get_if<TabsEvents::FocusPane>(&event)) {
        tabs.tabs[0] = tabs.tabs[0].copyWith({.activePaneId = focus->paneId});
      }
    };
    deps.urls = &urls;
    deps.notices = &host;
    deps.links = std::move(links);
    // Hands the outcome over and empties the member in one step, so a second call finds nothing.
    // The lock flag below works the same way.
    deps.takeSwapOutcome = [this] { return std::exchange(swapOutcome, std::nullopt); };
    deps.takeLockTurnedOff = [this] { return std::exchange(lockTurnedOff, false); };
    deps.platform = platform;
    root = std::make_unique<AppRootState>(std::move(deps), views, &context);
  }
  // Calls the root directly with a key event made on the stack, so no focus or event loop is
  // involved. The result tells whether the root took the key.
  bool key(Qt::Key k, Qt::KeyboardModifiers mods, QEvent::Type type = QEvent::KeyPress, bool repeat = false) {
    const QKeyEvent event(type, k, mods, QString(), repeat);
    return root->handleEditorShortcut(event);
  }

  QObject context;
  TabsState tabs = tabsWithPanes(1, 0);
  std::vector<TabsEvent> sentTabs;
  FakeUrlOpener urls;
  FakeViews views;
  RecordingNotices notices;
  ActionHost host{notices};
  std::optional<SwapOutcome> swapOutcome;
  bool lockTurnedOff = false;
  // Declared last and so destroyed first, while the context, views, opener and notice host it
  // refers to are still alive.
  std::unique_ptr<AppRootState> root;
};

TEST_F(AppRootStateTest, DialogCommandsGoToTheViews) {
  root->about();
  root->releaseNotes();
  root->credits();
  EXPECT_EQ(views.shown, (std::vector<std::string>{"about", "release notes", "credits"}));
}

TEST_F(AppRootStateTest, TrashAndArchiveOpenTheirRoutes) {
  root->openTrash();
  root->openArchive();
  ASSERT_EQ(sentTabs.size(), 2u);
  EXPECT_EQ(std::get<TabsEvents::OpenRoute>(sentTabs[0]).route, TabRoute::trash());
  EXPECT_EQ(std::get<TabsEvents::OpenRoute>(sentTabs[1]).route, TabRoute::archive());
  // Pins the serialised form of these two routes: the type and no further field.
  EXPECT_EQ(TabRoute::trash().toJson().dump(), R"({"type":"trash"})");
  EXPECT_EQ(TabRoute::archive().toJson().dump(), R"({"type":"archive"})");
}

TEST_F(AppRootStateTest, FeedbackMailCarriesTheVersionSubjectPercentEncoded) {
  // Expected forms from Python's urllib.parse.quote(text, safe='').
  const std::pair<const char*, QByteArray> cases[] = {
      {"en", "mailto:hello@example.org?subject=Report%20an%20issue%20on%20version%200.2.0"},
      {"de", "mailto:hello@example.org?subject=Problem%20mit%20Version%200.2.0%20melden"},
      {"ja",
       "mailto:hello@example.org?subject=%E3%83%90%E3%83%BC%E3%82%B8%E3%83%A7%E3%83%B3%200.2.0%20%E3%81%AE%E5%95%8F%"
       "E9%A1%8C%E3%82%92%E5%A0%B1%E5%91%8A"},
  };
  for (const auto& [language, expected] : cases) {
    SCOPED_TRACE(language);
    // The root is not rebuilt between rows, so it has to look up the language at the time of the
    // call.
    LocalizationScope::install(&context, Locale::parse(language), std::nullopt, false);
    urls.opened.clear();
    EXPECT_TRUE(root->sendFeedback());
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0].toEncoded(), expected);
  }
}

TEST_F(AppRootStateTest, AddressesThatNobodyOpensAnswerFalse) {
  // The fake still records an address it refuses, which is why two entries are expected although
  // both calls answer false.
  urls.accepts = false;
  EXPECT_FALSE(root->sendFeedback());
  EXPECT_FALSE(root->openCommunity());
  EXPECT_EQ(urls.opened.size(), 2u);
  EXPECT_EQ(urls.opened[1], QUrl("https://community.example.org/"));
  EXPECT_TRUE(notices.pushed.empty());  // nothing is shown

  make({QString(), QUrl()});  // a build without the maker's addresses
  urls.opened.clear();
  EXPECT_FALSE(root->sendFeedback());
  EXPECT_FALSE(root->openCommunity());
  // With an empty mail address or URL the opener is not asked at all, unlike the refusal above.
  EXPECT_TRUE(urls.opened.empty());
}

TEST_F(AppRootStateTest, PaneSwitchingStopsAtBothEnds) {
  struct Case {
    int panes, active, delta;
    std::optional<std::string> focused;  // none: nothing happens
  };
  // The target is active plus delta and must be an existing index. From pane 1 of 3, +2 leads to
  // index 3, past the last index 2, so nothing happens; the move is neither shortened to pane 2
  // nor wrapped round to pane 0.
  const Case cases[] = {
      {2, 0, +1, "pane1"}, {2, 1, +1, std::nullopt}, {2, 0, -1, std::nullopt},
      {3, 1, -1, "pane0"}, {3, 1, +2, std::nullopt}, {1, 0, +1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.panes) + " panes, at " + std::to_string(c.active) + ", by " +
                 std::to_string(c.delta));
    tabs = tabsWithPanes(c.panes, c.active);
    sentTabs.clear();
    views.shown.clear();
    root->switchPaneBy(c.delta);
    if (!c.focused) {
      EXPECT_TRUE(sentTabs.empty());
      EXPECT_TRUE(views.shown.empty());
      continue;
    }
    // A move has two effects that belong together: the event that changes the active pane in the
    // tabs, and the call that gives that pane the focus.
    ASSERT_EQ(sentTabs.size(), 1u);
    EXPECT_EQ(std::get<TabsEvents::FocusPane>(sentTabs[0]).paneId, *c.focused);
    EXPECT_EQ(views.shown, std::vector<std::string>{"focus " + *c.focused});
  }
}

// The path is pane0, pane1, pane0, pane1. The start in pane0 does not count, so pane0 has one move
// and pane1 has two. This relies on the fixture applying FocusPane to its tabs.
TEST_F(AppRootStateTest, EachMoveToAPaneCountsForThatPane) {
  tabs = tabsWithPanes(2, 0);
  root->switchPaneBy(1);
  root->switchPaneBy(-1);
  root->switchPaneBy(1);
  EXPECT_EQ(root->state().paneFocusCounts, (std::map<std::string, int>{{"pane0", 1}, {"pane1", 2}}));
}

// One key event, the arrangement and editor around it, and what the root
// does with it.
struct KeyCase {
  const char* name;
  FwTargetPlatform platform;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  QEvent::Type type;
  int panes;
  // Whether an editor is put in the slot before the key is sent.
  bool editor;
  // The expected answer of handleEditorShortcut: true keeps the key from the editor, false lets it
  // go on.
  bool handled;
  std::optional<EditorCommand> sent;
  std::optional<std::string> focused;
};

TEST_F(AppRootStateTest, KeysTheRootTakesBeforeTheEditor) {
  using Q = Qt::KeyboardModifier;
  // The Apple rows use Meta where the Linux rows use Control. The platform is a value given to the
  // root, so both sets run on whatever system executes the test.
  const auto ctrlAlt = Q::ControlModifier | Q::AltModifier, cmdAlt = Q::MetaModifier | Q::AltModifier;
  const auto ctrlShift = Q::ControlModifier | Q::ShiftModifier, cmdShift = Q::MetaModifier | Q::ShiftModifier;
  const auto down = QEvent::KeyPress, up = QEvent::KeyRelease;
  const FwTargetPlatform lin = FwTargetPlatform::linux, mac = FwTargetPlatform::macOS;
  // With a split, a pane key at the end is still handled though nothing moves; with one pane the
  // same key is left to the editor. Block keys count only on a press and with an editor in the
  // slot.
  const KeyCase cases[] = {
      {"next pane", lin, Qt::Key_Right, ctrlAlt, down, 2, false, true, std::nullopt, "pane1"},
      {"next pane on Apple", mac, Qt::Key_Right, cmdAlt, down, 2, false, true, std::nullopt, "pane1"},
      {"previous pane at the first: handled, no move", lin, Qt::Key_Left, ctrlAlt, down, 2, false, true,
       std::nullopt, std::nullopt},
      {"one pane: reaches the editor", lin, Qt::Key_Right, ctrlAlt, down, 1, true, false, std::nullopt,
       std::nullopt},
      {"the other platform's pair is not ours", lin, Qt::Key_Right, cmdAlt, down, 2, false, false, std::nullopt,
       std::nullopt},
      {"key up is ignored", lin, Qt::Key_Right, ctrlAlt, up, 2, true, false, std::nullopt, std::nullopt},
      {"move block up", lin, Qt::Key_Up, ctrlShift, down, 1, true, true, EditorCommand::moveBlockUp, std::nullopt},
      {"move block down on Apple", mac, Qt::Key_Down, cmdShift, down, 1, true, true, EditorCommand::moveBlockDown,
       std::nullopt},
      {"toggle to-do", lin, Qt::Key_Return, Q::ControlModifier, down, 1, true, true, EditorCommand::toggleTask,
       std::nullopt},
      {"duplicate", lin, Qt::Key_D, Q::ControlModifier, down, 1, true, true, EditorCommand::duplicateBlock,
       std::nullopt},
      {"delete", lin, Qt::Key_Backspace, ctrlShift, down, 1, true, true, EditorCommand::deleteBlock, std::nullopt},
      {"delete key up", lin, Qt::Key_Backspace, ctrlShift, up, 1, true, false, std::nullopt, std::nullopt},
      {"block keys need an editor", lin, Qt::Key_D, Q::ControlModifier, down, 1, false, false, std::nullopt,
       std::nullopt},
      {"a plain key", lin, Qt::Key_D, Q::NoModifier, down, 1, true, false, std::nullopt, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The platform is fixed when the root is built, so every row needs a new root. The arrangement
    // can be set afterwards, because the root reads it through the fixture.
    make({}, c.platform);
    tabs = tabsWithPanes(c.panes, 0);
    views.shown.clear();
    FakeEditor editor;
    if (c.editor) root->setActiveEditor(&editor);
    EXPECT_EQ(key(c.key, c.mods, c.type), c.handled);
    if (c.sent) {
      ASSERT_EQ(editor.sent.size(), 1u);
      EXPECT_EQ(editor.sent[0].command, *c.sent);
    } else {
      EXPECT_TRUE(editor.sent.empty());
    }
    EXPECT_EQ(views.shown, c.focused ? std::vector<std::string>{"focus " + *c.focused} : std::vector<std::string>{});
    // The editor lives for one pass of the loop, so it is taken out of the slot before it is
    // destroyed.
    root->clearActiveEditor(&editor);
  }
}

TEST_F(AppRootStateTest, AKeyRepeatCountsAsAPress) {
  FakeEditor editor;
  root->setActiveEditor(&editor);
  // The last argument marks an automatic repeat, so holding the keys down goes on moving the
  // block.
  EXPECT_TRUE(key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, QEvent::KeyPress, true));
  EXPECT_EQ(editor.sent.size(), 1u);
}

TEST_F(AppRootStateTest, TurnIntoByIndexAndTheCaretCommands) {
  FakeEditor editor;
  root->setActiveEditor(&editor);
  const std::optional<EditorActions> actions = root->editorActions();
  ASSERT_TRUE(actions);
  // The order is the contract: the position of a name is the index that turnInto takes, 0 for
  // paragraph up to 10 for code.
  const char* names[] = {"paragraph", "heading1", "heading2", "heading3", "bulleted", "numbered",
                         "todo",      "toggle",   "quote",    "callout",  "code"};
  // Makes 13 calls, one beyond each end of the list, of which 11 lead to an intent.
  for (int index = -1; index <= 11; ++index) actions->turnInto(index);
  ASSERT_EQ(editor.sent.size(), 11u);  // -1 and 11 do nothing
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(editor.sent[std::size_t(i)], (EditorMenuIntent{EditorCommand::turnInto, std::string(names[i])}));
  }
  editor.sent.clear();
  actions->toggleStrike();
  actions->toggleCode();
  actions->pickHighlight();
  actions->pickTextColours();
  actions->blockMenu();
  // Five commands lead to two intents: the pickers and the block menu open through the editor's
  // own popup methods and send nothing.
  EXPECT_EQ(editor.sent, (std::vector<EditorMenuIntent>{{EditorCommand::toggleStrike, std::nullopt},
                                                    {EditorCommand::toggleCode, std::nullopt}}));
  EXPECT_EQ(editor.popups, (std::vector<std::string>{"highlight", "colours", "block menu"}));

  editor.sent.clear();
  // Duplicate and delete act on the block with the caret, so without one they do nothing. The
  // actions were fetched while the caret was still there, so it is looked up when the command
  // runs.
  editor.caret.reset();
  actions->duplicateBlock();
  actions->deleteBlock();
  EXPECT_TRUE(editor.sent.empty());
}

// Follows the slot through taking an editor, replacing it, a clear by the wrong editor, a refusal,
// a proper clear and the editor's destruction. The key hook shows from the editor's side whether
// the root is attached.
TEST_F(AppRootStateTest, TheSlotFollowsOneEditorAtATime) {
  FakeEditor first, second;
  EXPECT_FALSE(root->editorActions());
  root->setActiveEditor(&first);
  EXPECT_TRUE(first.keyHook());
  EXPECT_TRUE(root->state().hasEditorActions);

  root->setActiveEditor(&second);
  EXPECT_FALSE(first.keyHook());  // the old one is let go
  EXPECT_TRUE(second.keyHook());
  // Compared before and after a signal, so the test does not depend on how many revisions the
  // earlier steps used up.
  const int before = root->state().revision;
  first.touch();
  EXPECT_EQ(root->state().revision, before);  // no longer followed
  second.touch();
  EXPECT_EQ(root->state().revision, before + 1);

  // An editor that was already replaced may still clear itself late; this must not empty the slot
  // of its successor.
  root->clearActiveEditor(&first);  // not the one in the slot
  EXPECT_EQ(root->activeEditor(), &second);
  second.accepts = false;  // the editor's own condition
  // Without this signal the stored hasEditorActions would not be brought up to date.
  second.touch();
  EXPECT_FALSE(root->editorActions());
  EXPECT_FALSE(root->state().hasEditorActions);
  root->clearActiveEditor(&second);
  EXPECT_EQ(root->activeEditor(), nullptr);
  EXPECT_FALSE(second.keyHook());

  // An editor that goes away empties the slot by itself.
  auto third = std::make_unique<FakeEditor>();
  root->setActiveEditor(third.get());
  // Destroys the editor without clearing the slot first. The root must not keep the old pointer,
  // or the next command would reach a deleted object.
  third.reset();
  EXPECT_EQ(root->activeEditor(), nullptr);
}

TEST_F(AppRootStateTest, FirstFrameNoticesForASwapAndTheLock) {
  struct Case {
    SwapOutcome outcome;
    const char* text;
    NoticeKind kind;
  };
  // The second field is the page count, which selects "no pages", "1 page" or "12 pages". The
  // third, true unless given, decides whether the sentence about undoing the restore is added.
  const Case cases[] = {
      {{SwapOutcome::Kind::restored, 0}, "Restored: no pages. If you need it, Undo last restore is in Backup and data.",
       NoticeKind::success},
      {{SwapOutcome::Kind::restored, 1}, "Restored: 1 page. If you need it, Undo last restore is in Backup and data.",
       NoticeKind::success},
      {{SwapOutcome::Kind::restored, 12}, "Restored: 12 pages. If you need it, Undo last restore is in Backup and data.",
       NoticeKind::success},
      // An undo brings the earlier workspace back and keeps no undo copy.
      {{SwapOutcome::Kind::restored, 0, false}, "Restored: no pages.", NoticeKind::success},
      {{SwapOutcome::Kind::restored, 3, false}, "Restored: 3 pages.", NoticeKind::success},
      {{SwapOutcome::Kind::erased, 0}, "Everything erased. Vellumo is like new on this computer.", NoticeKind::success},
      {{SwapOutcome::Kind::restoreFailed, 0}, "Couldn't restore. That did not work. Please try again.",
       NoticeKind::error},
      {{SwapOutcome::Kind::eraseFailed, 0}, "Couldn't erase. That did not work. Please try again.", NoticeKind::error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    notices.pushed.clear();
    swapOutcome = c.outcome;
    // Called twice on purpose: the first call takes the outcome and shows it, the second finds
    // none, so one notice is expected.
    root->runFirstFrameChecks();
    root->runFirstFrameChecks();  // taken: shown once
    ASSERT_EQ(notices.pushed.size(), 1u);
    EXPECT_EQ(notices.pushed[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(notices.pushed[0].kind, c.kind);
  }

  notices.pushed.clear();
  lockTurnedOff = true;
  // This check also runs on its own, apart from the first-frame checks, and takes its flag in the
  // same way, so the second call adds nothing.
  root->checkLockTurnedOff();
  root->checkLockTurnedOff();
  ASSERT_EQ(notices.pushed.size(), 1u);
  EXPECT_EQ(notices.pushed[0].text,
            "Lock turned off. This computer no longer has a screen lock, so Vellumo's lock was turned off.");
  EXPECT_EQ(notices.pushed[0].kind, NoticeKind::info);
}

TEST_F(AppRootStateTest, NothingActsOnceTheRootsViewIsGone) {
  // A separate object serves as the view, because the fixture's context has to live on for the
  // fixture's own root.
  auto view = std::make_unique<QObject>();
  LocalizationScope::install(view.get(), Locale::parse("en"), std::nullopt, false);
  AppRootState::Deps deps;
  deps.urls = &urls;
  deps.notices = &host;
  deps.links = {"hello@example.org", QUrl("https://community.example.org/")};
  // Both takers have something to report on each call, so an empty notice list proves that the
  // missing view held the notices back.
  deps.takeSwapOutcome = [] { return SwapOutcome{SwapOutcome::Kind::erased, 0}; };
  deps.takeLockTurnedOff = [] { return true; };
  AppRootState gone(std::move(deps), views, view.get());
  // The view goes while the root stays, so the root has to notice the loss by itself; a plain
  // pointer to the view would now dangle.
  view.reset();
  gone.about();
  gone.runFirstFrameChecks();
  // The opener would accept the address, so false and the empty list below come from the missing
  // view.
  EXPECT_FALSE(gone.sendFeedback());
  EXPECT_TRUE(views.shown.empty());
  EXPECT_TRUE(notices.pushed.empty());
  EXPECT_TRUE(urls.opened.empty());
}

}  // namespace
}  // namespace vellumo
