// The page screen's views for a missing page and a failed open: the
// failure view's button retries the open over the real database until the
// editor attaches, the back button follows the pane's history, and both
// views are drawn in both themes as PNGs (VELLUMO_GALLERY_DIR).
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "page_editor_fixture.h"
#include "pages/page_editor_state.h"
#include "pages/ui/page_state_views.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Runs the two page state views as real widgets: clicks go through QTest to the button found by
// object name, and the effect is read from the editor state or a counter. Opening and retrying are
// asynchronous, so the retry test polls the state's phase while the event loop runs. The gallery
// test saves one image per view and theme, in a temporary directory that lives until the process
// ends unless the environment variable names another one.
QString pageStateShotsDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (env.isEmpty()) return temp.path();
  QDir().mkpath(env);
  return env;
}

// Polls up to 500 times with 10 ms waits, so about five seconds at most, and qWait keeps events
// flowing so coroutines can progress. The condition is evaluated once more at the end, so it must
// be free of side effects.
bool pageStateEventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
  return done();
}

class PageStateViewsTest : public testing::PageEditorTest {};

TEST_F(PageStateViewsTest, TheRetryButtonOpensTheEditorAfterAFailedRead) {
  const Page page = makePage("Field notes");
  body(page, {"first line"});
  // Two failures are used up by openSession and the first press, so the second press is the one
  // that attaches.
  failingReads = 2;
  PageEditorState state(page.uid, *cache, PageEditorHooks{.afterFrame = frames()});
  awaitTask(state.openSession());
  ASSERT_EQ(state.state().phase, EditorOpenPhase::failed);

  // Declared after the state and before the view, so the view goes first on destruction, then the
  // scope with its retry tasks, and the state they use last.
  TaskScope clicks;
  std::unique_ptr<QWidget> view(
      makePageOpenFailedView({}, [&] { clicks.start(state.retryOpen(), "page_view"); }));
  view->resize(600, 400);
  view->show();
  auto* retry = view->findChild<QWidget*>(QStringLiteral("page-open-retry"));
  ASSERT_NE(retry, nullptr);
  // The second read fails as well: the view stays, the next press opens.
  for (EditorOpenPhase expected : {EditorOpenPhase::failed, EditorOpenPhase::attached}) {
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_TRUE(pageStateEventually([&] { return state.state().phase == expected; }));
  }
  EXPECT_NE(state.controller(), nullptr);
}

TEST_F(PageStateViewsTest, GoBackIsOfferedOnlyWithHistory) {
  for (const bool canGoBack : {false, true}) {
    int backs = 0;
    std::unique_ptr<QWidget> view(makePageNotFoundView({}, canGoBack, [&] { ++backs; }));
    view->resize(600, 400);
    view->show();
    auto* back = view->findChild<QWidget*>(QStringLiteral("page-not-found-back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->isEnabled(), canGoBack);
    // The click is sent in both cases: a disabled button must swallow it and leave the counter at
    // 0.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(backs, canGoBack ? 1 : 0);
  }
}

TEST_F(PageStateViewsTest, BothViewsInBothThemes) {
  for (const auto& [name, brightness, theme] :
       {std::tuple{"light", kits::FwBrightness::light, &kits::FwTheme::defaultLight()},
        std::tuple{"dark", kits::FwBrightness::dark, &kits::FwTheme::defaultDark()}}) {
    for (const bool failed : {false, true}) {
      QWidget window;
      // The theme is provided before the view is created under the window. The palette colour
      // below fills the area behind it, so the image shows the theme's background.
      kits::AppTheme::provide(&window, kits::AppTheme::data(brightness, *theme));
      window.setAutoFillBackground(true);
      QPalette palette = window.palette();
      palette.setColor(QPalette::Window, theme->background.toQColor());
      window.setPalette(palette);
      QWidget* view = failed ? makePageOpenFailedView({}, [] {}, &window)
                             : makePageNotFoundView({}, true, [] {}, &window);
      window.resize(720, 420);
      view->resize(720, 420);
      window.show();
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      const QString file = QString("/page-%1-%2.png").arg(failed ? "open-failed" : "not-found", name);
      EXPECT_TRUE(window.grab().toImage().save(pageStateShotsDir() + file));
    }
  }
}

}  // namespace
}  // namespace vellumo
