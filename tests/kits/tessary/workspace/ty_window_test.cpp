// The kit window over a recording bridge: the start-up sequence, the saved
// frame rule, bounds on frame events and the owner's close veto.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kits/tessary/workspace/ty_window.h"
#include "support/manual_gate.h"
#include "support/recording_log_sink.h"

namespace vellumo::kits {
namespace {

// Writes every command as one line of text, so a test can compare the whole order of calls in one
// go. The queries add no line; they answer from public fields that a test sets beforehand.
class RecordingBridge final : public TyWindowBridge {
 public:
  // Keeps cancelling and completing as separate flags, since a refused close must do both.
  struct Request final : TyCloseRequest {
    bool cancelled = false, completed = false, handled = false;
    void cancel() override { cancelled = true; }
    void complete(bool h) override {
      completed = true;
      handled = h;
    }
  };

  bool window = true;
  bool displaysFail = false;
  std::vector<TyNativeRect> areas = std::vector<TyNativeRect>(1, TyNativeRect{0, 0, 1920, 1080});
  std::vector<std::string> calls;
  TyNativeRect frame{10, 20, 800, 600};
  bool maximized = false;
  std::function<void(const TyWindowEvent&)> listener;
  // Doubles as the id handed out by addListener: the first registration returns 1. Only the latest
  // listener is kept, but the count shows whether anyone registered twice.
  int listeners = 0;

  bool hasWindow() const override { return window; }
  void setTitle(const QString& t) override { calls.push_back("title " + t.toStdString()); }
  void setMinimumSize(QSizeF s) override { calls.push_back("minimum " + size(s)); }
  void setSize(QSizeF s) override { calls.push_back("size " + size(s)); }
  void center() override { calls.push_back("center"); }
  void setBounds(const TyNativeRect& r) override {
    calls.push_back("bounds " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " +
                    size({r.width, r.height}));
  }
  void maximize() override { calls.push_back("maximize"); }
  void setTitleBarStyle(TyTitleBarStyle s) override { calls.push_back("style " + textForm(s).toStdString()); }
  void setWindowButtonsVisible(bool v) override { calls.push_back(v ? "buttons shown" : "buttons hidden"); }
  int addListener(std::function<void(const TyWindowEvent&)> l) override {
    listener = std::move(l);
    calls.push_back("listen");
    return ++listeners;
  }
  void show() override { calls.push_back("show"); }
  void focus() override { calls.push_back("focus"); }
  void startDragging() override { calls.push_back("drag"); }
  void performTitleBarDoubleClick() override { calls.push_back("double click"); }
  TyNativeRect bounds() const override { return frame; }
  bool isMaximized() const override { return maximized; }
  std::vector<TyNativeRect> workAreas() const override {
    // Plays a system whose displays cannot be read, which callers have to survive.
    if (displaysFail) throw std::runtime_error("no displays");
    return areas;
  }
  TyFrameMargins frameMargins() const override { return margins; }
  TyFrameMargins margins;

  // The casts drop the fraction, so sizes read as 1200x800 instead of carrying the six decimals
  // std::to_string gives a double.
  static std::string size(QSizeF s) { return std::to_string(int(s.width())) + "x" + std::to_string(int(s.height())); }
  // The request is shared with the listener and returned to the test, so its flags can still be
  // read when the owner's answer comes after this call has returned.
  std::shared_ptr<Request> requestClose() {
    auto request = std::make_shared<Request>();
    // The event carries its type as a plain int, hence the cast. That also lets a test send a
    // number that the window does not handle.
    listener({int(TyWindowEventType::closeRequested), request});
    return request;
  }
};

using Calls = std::vector<std::string>;

TEST(TyWindowTest, StartSequenceChoosesTheSavedOrTheDefaultFrame) {
  // Only the placement calls differ between rows; the calls before and after them are the same and
  // are added in the loop.
  struct Case {
    const char* name;
    std::optional<TyWindowBounds> saved;
    bool displaysFail;
    Calls placement;
  };
  // On the 1920 wide display a frame starting at 1621 has 299 of its 1200 points visible and is
  // refused, and its maximised flag is dropped with it. Starting at 1620 leaves 300, exactly a
  // quarter, and is accepted. When the displays cannot be read, even a frame at 5000 is restored,
  // because one huge area stands for the displays.
  const Case cases[] = {
      {"first start", std::nullopt, false, {"size 1200x800", "center"}},
      {"saved and visible", TyWindowBounds{{100, 50, 1100, 750}, false}, false, {"bounds 100,50 1000x700"}},
      {"saved maximised", TyWindowBounds{{0, 0, 1920, 1080}, true}, false, {"bounds 0,0 1920x1080", "maximize"}},
      {"299 of 1200 on the display", TyWindowBounds{{1621, 0, 2821, 800}, true}, false, {"size 1200x800", "center"}},
      {"title strip above every display", TyWindowBounds{{100, -40, 1100, 700}, false}, false, {"size 1200x800", "center"}},
      {"exactly 300 of 1200", TyWindowBounds{{1620, 0, 2820, 800}, false}, false, {"bounds 1620,0 1200x800"}},
      {"displays unreadable: restored as saved", TyWindowBounds{{5000, 0, 6000, 700}, false}, true,
       {"bounds 5000,0 1000x700"}},
  };
  for (const Case& c : cases) {
    auto bridge = std::make_shared<RecordingBridge>();
    bridge->displaysFail = c.displaysFail;
    TyWindow window(bridge);
    window.start({.saved = c.saved});
    Calls want{"title Vellumo", "minimum 900x600"};
    want.insert(want.end(), c.placement.begin(), c.placement.end());
    // The frame is placed before show, so the window does not appear in one place and then jump to
    // another. The listener is also in place before show, so the first events of the visible
    // window are heard.
    want.insert(want.end(), {"style TyTitleBarStyle.hidden", "buttons shown", "listen", "show", "focus"});
    EXPECT_EQ(bridge->calls, want) << c.name;
    EXPECT_TRUE(window.started()) << c.name;
    // Each round destroys its window at the end of the loop body, so current() has to follow the
    // newly started one.
    EXPECT_EQ(TyWindow::current(), &window) << c.name;
  }
}

// The default frame with the window manager's frame around it stays on the
// work area, whether that frame is known before the window is shown or only
// once it has been framed.
TEST(TyWindowTest, TheDefaultFrameFitsTheWorkAreaWithTheWindowManagersFrame) {
  // Together the sides take 2 points of width and the top and bottom 27 of height. That turns a
  // 1200 x 800 area into room for 1198 x 773.
  const TyFrameMargins openbox{1, 22, 1, 5};
  struct Case {
    const char* name;
    TyNativeRect area;
    bool marginsAtStart;
    TyNativeRect shownAt;  // where the window is once framed
    Calls placement;       // at start
    Calls onceFramed;      // after the first frame event
  };
  // With the panel, the height is first cut to the area's 770 and later to 770 - 27 = 743, while
  // 1200 + 2 still fits into 1280. On the 900 x 600 screen only 898 x 573 is left, which is below
  // the minimum, so the minimum has to be lowered before the size is set. At 1920 x 1080 the
  // framed 1202 x 827 fits and nothing is sent again.
  const Case cases[] = {
      {"1200 x 800, frame known", {0, 0, 1200, 800}, true, {1, 22, 1198, 773}, {"size 1198x773", "center"}, {}},
      {"1200 x 800, frame seen later", {0, 0, 1200, 800}, false, {1, 22, 1200, 800}, {"size 1200x800", "center"},
       {"size 1198x773", "center"}},
      {"a panel takes 30 at the top", {0, 30, 1280, 770}, false, {41, 30, 1200, 800}, {"size 1200x770", "center"},
       {"size 1200x743", "center"}},
      {"room enough", {0, 0, 1920, 1080}, false, {360, 140, 1200, 800}, {"size 1200x800", "center"}, {}},
      {"a screen of the minimum size", {0, 0, 900, 600}, false, {1, 22, 900, 600}, {"size 900x600", "center"},
       {"minimum 898x573", "size 898x573", "center"}},
      {"a smaller screen, frame known", {0, 0, 1000, 700}, true, {1, 22, 998, 673}, {"size 998x673", "center"}, {}},
  };
  for (const Case& c : cases) {
    auto bridge = std::make_shared<RecordingBridge>();
    bridge->areas = {c.area};
    if (c.marginsAtStart) bridge->margins = openbox;
    TyWindow window(bridge);
    window.start({});
    Calls want{"title Vellumo", "minimum 900x600"};
    want.insert(want.end(), c.placement.begin(), c.placement.end());
    want.insert(want.end(), {"style TyTitleBarStyle.hidden", "buttons shown", "listen", "show", "focus"});
    EXPECT_EQ(bridge->calls, want) << c.name;

    // The calls from the start have been checked, so from here the list holds only what the frame
    // events cause.
    bridge->calls.clear();
    bridge->listener({int(TyWindowEventType::resized), nullptr});  // not framed yet: nothing
    // Margins and frame change before the event is sent, because the window asks the bridge for
    // them while it handles the event.
    bridge->margins = openbox;
    bridge->frame = c.shownAt;
    bridge->listener({int(TyWindowEventType::moved), nullptr});
    bridge->listener({int(TyWindowEventType::moved), nullptr});  // once only
    EXPECT_EQ(bridge->calls, c.onceFramed) << c.name;
  }

  // A saved frame is restored as it was saved.
  auto bridge = std::make_shared<RecordingBridge>();
  bridge->areas = {{0, 0, 1200, 800}};
  TyWindow window(bridge);
  window.start({.saved = TyWindowBounds{{0, 0, 1200, 800}, false}});
  bridge->calls.clear();
  bridge->margins = openbox;
  // Framed, this window would need 1202 x 827 and so overlaps the 1200 x 800 area. It is still
  // left alone, since the fitting applies to the default frame and not to a saved one.
  bridge->frame = {1, 22, 1200, 800};
  bridge->listener({int(TyWindowEventType::moved), nullptr});
  EXPECT_TRUE(bridge->calls.empty());
}

TEST(TyWindowTest, WithoutAWindowNothingHappensAndASecondStartListensOnce) {
  auto none = std::make_shared<RecordingBridge>();
  // Without a window start() must return before its first command and leave started() false, and
  // there are no bounds to capture.
  none->window = false;
  TyWindow idle(none);
  idle.start({});
  EXPECT_TRUE(none->calls.empty());
  EXPECT_FALSE(idle.started());
  EXPECT_EQ(idle.captureBounds(), std::nullopt);

  auto bridge = std::make_shared<RecordingBridge>();
  TyWindow window(bridge);
  window.start({});
  // A second registration would deliver each frame event twice. The id stays the one returned by
  // the first addListener call.
  window.start({});
  EXPECT_EQ(bridge->listeners, 1);
  EXPECT_EQ(window.listenerId(), 1);
}

TEST(TyWindowTest, FrameEventsPublishBoundsAndOthersAreIgnored) {
  auto bridge = std::make_shared<RecordingBridge>();
  TyWindow window(bridge);
  std::vector<TyWindowBounds> seen;
  QObject::connect(&window, &TyWindow::boundsChanged, [&](const TyWindowBounds& b) { seen.push_back(b); });
  window.start({});
  // The native frame has a width and a height, the published bounds have edges: 30 + 1000 = 1030
  // and 40 + 700 = 740.
  bridge->frame = {30, 40, 1000, 700};
  bridge->listener({int(TyWindowEventType::moved), nullptr});
  bridge->maximized = true;
  bridge->listener({int(TyWindowEventType::maximized), nullptr});
  bridge->listener({int(TyWindowEventType::resized), nullptr});
  bridge->listener({int(TyWindowEventType::unmaximized), nullptr});
  bridge->listener({7, nullptr});
  // Moved, maximized, resized and unmaximized each publish once, and type 7 publishes nothing. The
  // fatal form stops the test here if the count is wrong, before the elements are read.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (TyWindowBounds{{30, 40, 1030, 740}, false}));
  EXPECT_TRUE(seen[1].maximized);
}

TEST(TyWindowTest, TheOwnerVetoesACloseAndAFailingCheckKeepsTheWindow) {
  auto bridge = std::make_shared<RecordingBridge>();
  TyWindow window(bridge);
  window.start({});
  auto free = bridge->requestClose();
  EXPECT_TRUE(free->completed && !free->cancelled) << "without a handler the close goes ahead";

  // The gate holds back the owner's answer until open() or fail() is called, so the state in
  // between can be checked without any real waiting.
  testing::ManualGate<bool> gate;
  window.setOnCloseRequest([&] { return gate.wait(); });
  auto asked = bridge->requestClose();
  EXPECT_FALSE(asked->completed) << "the close waits for the owner";
  gate.open(false);
  // A refusal both cancels and completes the request. Cancelling keeps the window, and completing
  // ends the request so that it does not stay pending.
  EXPECT_TRUE(asked->cancelled);
  EXPECT_TRUE(asked->completed);

  testing::ManualGate<bool> yes;
  window.setOnCloseRequest([&] { return yes.wait(); });
  auto allowed = bridge->requestClose();
  yes.open(true);
  EXPECT_TRUE(allowed->completed && !allowed->cancelled);

  // A check that fails keeps the window open, and the failure is on record.
  testing::LogCapture log;
  testing::ManualGate<bool> broken;
  // Setting a handler replaces the one before it, so this request waits only on the new gate.
  window.setOnCloseRequest([&] { return broken.wait(); });
  auto failing = bridge->requestClose();
  broken.fail(std::make_exception_ptr(std::runtime_error("flush failed")));
  EXPECT_TRUE(failing->cancelled);
  EXPECT_TRUE(failing->completed);
  EXPECT_FALSE(failing->handled);
  // The whole list is compared, so neither the earlier refusal nor the failure may add a further
  // entry.
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"kits/window-close-check-failed"}));
}

TEST(TyWindowTest, DisplayAreasFallBackToOneAreaCoveringEverything) {
  RecordingBridge bridge;
  // The second display starts above the first one, at -200. Its edges become 1920 + 1280 = 3200
  // and -200 + 1024 = 824.
  bridge.areas = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
  EXPECT_EQ(DisplayAreas::list(bridge), (std::vector<TyRect>{{0, 0, 1920, 1080}, {1920, -200, 3200, 824}}));
  bridge.displaysFail = true;
  // An area this large contains practically any saved frame, so a failed display query never
  // discards the position the user had.
  EXPECT_EQ(DisplayAreas::list(bridge), (std::vector<TyRect>{{-1e9, -1e9, 1e9, 1e9}}));
}

}  // namespace
}  // namespace vellumo::kits
