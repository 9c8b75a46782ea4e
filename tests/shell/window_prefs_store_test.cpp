/*
 * Checks how WindowPrefsStore turns stored texts into a DesktopLayout and writes single values
 * back. The tests fill the fake store, wait for load and compare fields, or save and compare the
 * stored text. A malformed value costs only its own field, while a read that fails gives the whole
 * default layout. The zoom rounding is also tested directly.
 */
#include "shell/window_prefs_store.h"

#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using testing::awaitTask;

struct WindowPrefsFixture : ::testing::Test {
  testing::FakePreferenceStore prefs;
  WindowPrefsStore store{prefs};
  // Replaces all stored values, so nothing from an earlier case carries over into the next one.
  DesktopLayout loadWith(std::map<std::string, std::string> values) {
    prefs.values = std::move(values);
    return awaitTask(store.load());
  }
};

TEST_F(WindowPrefsFixture, NothingStoredGivesTheDefaultLayout) {
  EXPECT_EQ(loadWith({}), DesktopLayout{});
}

TEST_F(WindowPrefsFixture, NumbersAreParsedClampedAndDefaultedOneByOne) {
  struct Case {
    std::string key, text;
    double DesktopLayout::*field;
    double expected;
  };
  // Text that is no usable number gives the default, and the rest is brought into range: 150
  // becomes the lower limit 200, 600 the upper limit 480. Zoom is also rounded to tenths, so 1.26
  // becomes 1.3, and nan gives 1.0 instead of reaching the limits.
  const std::vector<Case> cases = {
      {"desktop_sidebar_width", "150", &DesktopLayout::sidebarWidth, 200},
      {"desktop_sidebar_width", "600", &DesktopLayout::sidebarWidth, 480},
      {"desktop_sidebar_width", "abc", &DesktopLayout::sidebarWidth, 260},
      {"desktop_sidebar_width", "300.5", &DesktopLayout::sidebarWidth, 300.5},
      {"desktop_inspector_width", "100", &DesktopLayout::inspectorWidth, 280},
      {"desktop_text_zoom", "1.26", &DesktopLayout::textZoom, 1.3},
      {"desktop_text_zoom", "3", &DesktopLayout::textZoom, 1.6},
      {"desktop_text_zoom", "0.5", &DesktopLayout::textZoom, 0.8},
      {"desktop_text_zoom", "nan", &DesktopLayout::textZoom, 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(loadWith({{c.key, c.text}}).*c.field, c.expected) << c.key << "=" << c.text;

  // The tab index is held to 0 through 3 and must be a whole number in text form: 7 becomes 3,
  // while 2.0 is not accepted and gives 0.
  const std::vector<std::pair<std::string, int>> tabs = {{"7", 3}, {"-2", 0}, {"x", 0}, {"2", 2}, {"2.0", 0}};
  for (const auto& [text, tab] : tabs) EXPECT_EQ(loadWith({{"desktop_inspector_tab", text}}).inspectorTab, tab) << text;
}

TEST_F(WindowPrefsFixture, OnlyTheExactTextFalseHidesAPane) {
  EXPECT_TRUE(loadWith({{"desktop_sidebar_visible", "False"}}).sidebarVisible);
  EXPECT_TRUE(loadWith({{"desktop_sidebar_visible", "0"}}).sidebarVisible);
  EXPECT_FALSE(loadWith({{"desktop_sidebar_visible", "false"}}).sidebarVisible);
  EXPECT_FALSE(loadWith({{"desktop_inspector_visible", "false"}}).inspectorVisible);
}

TEST_F(WindowPrefsFixture, BoundsNeedNumbersAndAPositiveSize) {
  // The text holds a corner and a size, the layout holds edges: x 10 with width 800 gives the
  // right edge 810, y 20 with height 500 the bottom edge 520.
  const auto at = [&](const std::string& json) { return loadWith({{"desktop_window_bounds", json}}).bounds; };
  EXPECT_EQ(at(R"({"x":10,"y":20,"width":0,"height":500,"maximized":true})"), std::nullopt);
  EXPECT_EQ(at(R"({"x":10,"y":20,"width":800,"height":500})"), (TyWindowBounds{{10, 20, 810, 520}, false}));
  EXPECT_EQ(at(R"({"x":1.5,"y":2,"width":800,"height":500,"maximized":true})"),
            (TyWindowBounds{{1.5, 2, 801.5, 502}, true}));
  // A flag of the wrong type only counts as false, whereas a coordinate of the wrong type, as in
  // the next case, discards the bounds altogether.
  EXPECT_EQ(at(R"({"x":10,"y":20,"width":800,"height":500,"maximized":"true"})")->maximized, false);
  EXPECT_EQ(at(R"({"x":"10","y":20,"width":800,"height":500})"), std::nullopt);
  EXPECT_EQ(at("[1,2,3,4]"), std::nullopt);
  EXPECT_EQ(at("not json"), std::nullopt);
}

TEST_F(WindowPrefsFixture, BoundsNestedTooDeeplyAreNoBoundsWithAWarning) {
  const std::size_t levels = 300000;
  auto log = std::make_shared<testing::RecordingLogSink>();
  DiagnosticLog::attachSink(log);
  // The sidebar width is stored alongside to show that refusing the bounds leaves the other values
  // readable.
  const DesktopLayout layout = loadWith({{"desktop_window_bounds", std::string(levels, '[') + std::string(levels, ']')},
                                         {"desktop_sidebar_width", "300"}});
  // Detached before the expectations, so that later tests do not write into this sink.
  DiagnosticLog::attachSink(nullptr);
  EXPECT_EQ(layout.bounds, std::nullopt);
  EXPECT_EQ(layout.sidebarWidth, 300);
  EXPECT_EQ(log->entries(), std::vector<std::string>{"window_prefs/json_too_deep"});
}

TEST_F(WindowPrefsFixture, AFailingReadGivesTheDefaultLayoutWithoutFailing) {
  prefs.values = {{"desktop_sidebar_width", "300"}};
  // The width of 300 could be read, but one failing read is enough to drop it too: no half-loaded
  // layout is returned.
  prefs.failingReads.insert("desktop_text_zoom");
  EXPECT_EQ(awaitTask(store.load()), DesktopLayout{});
}

TEST_F(WindowPrefsFixture, SavesWriteTheTextFormsAndSwallowFailures) {
  // Edges are turned back into a size, 810 - 10 = 800 and 520 - 20 = 500. Whole doubles keep a
  // decimal, as in 260.0, while the tab is written as a plain integer, the form that load accepts.
  awaitTask(store.saveBounds({{10, 20, 810, 520}, true}));
  awaitTask(store.saveSidebarWidth(260));
  awaitTask(store.saveTextZoom(1.2));
  awaitTask(store.saveInspectorVisible(false));
  awaitTask(store.saveInspectorTab(2));
  EXPECT_EQ(prefs.values["desktop_window_bounds"],
            R"({"x":10.0,"y":20.0,"width":800.0,"height":500.0,"maximized":true})");
  EXPECT_EQ(prefs.values["desktop_sidebar_width"], "260.0");
  EXPECT_EQ(prefs.values["desktop_text_zoom"], "1.2");
  EXPECT_EQ(prefs.values["desktop_inspector_visible"], "false");
  EXPECT_EQ(prefs.values["desktop_inspector_tab"], "2");
  prefs.failAll = true;
  EXPECT_NO_THROW(awaitTask(store.saveSidebarVisible(true)));
}

TEST(TextZoomTest, StepsLandOnExactTenths) {
  // Adding tenths in binary floating point can miss the exact value, so clamp rounds before the
  // result is compared. Steps past an end stay there: 1.7 gives 1.6 and 0.7 gives 0.8. The half
  // step 1.25 goes up to 1.3.
  EXPECT_EQ(TextZoom::clamp(0.9 + 0.1), 1.0);
  EXPECT_EQ(TextZoom::clamp(1.6 + 0.1), 1.6);
  EXPECT_EQ(TextZoom::clamp(0.8 - 0.1), 0.8);
  EXPECT_EQ(TextZoom::clamp(1.25), 1.3);
}

}  // namespace
}  // namespace vellumo
