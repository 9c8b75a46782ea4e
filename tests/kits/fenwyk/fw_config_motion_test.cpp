// Configuration scope, reduced motion, the theme fade and the kit texts.
#include <gtest/gtest.h>

#include <QtCore/QObject>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_media_info.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme_animator.h"
#include "kits/fenwyk/reduced_motion_source.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

// Tests values that are attached to a QObject and found from its children: the configuration, the
// media information, the theme and the texts. A value is provided on a root, a leaf looks it up,
// and watchers hear of replacements that matter to them. Lookups without a provided value are
// checked as well, since they fall back to defaults. The fade tests move a manual clock forward,
// so the state in the middle of a fade is exact and needs no real waiting.
TEST(FwConfig, NoScopeGivesTheBuiltInDefault) {
  QObject lone;
  const FwConfig c = FwConfig::of(&lone);
  // This lookup tells whether a scope exists by returning null, while the other one hides its
  // absence behind the default.
  EXPECT_EQ(FwConfig::maybeOf(&lone), nullptr);
  EXPECT_EQ(c.fontFamily, FwFontFamily::notoSans);
  EXPECT_EQ(c.iconRendering, FwIconRendering::raster);
  EXPECT_FALSE(c.adaptiveIcons);
  EXPECT_EQ(c.scale, 1.0);
  EXPECT_EQ(textForm(c.iconRendering), "FwIconRendering.raster");
  EXPECT_EQ(textForm(c.handedness), "FwHandedness.rightHanded");
  EXPECT_EQ(textForm(FwFontFamily::ibmPlexSans), "FwFontFamily.ibmPlexSans");
}

TEST(FwConfig, ReplacementNotifiesOnlyForWatchedFields) {
  // The leaf is declared after its parent and so destroyed first, which detaches it; in the other
  // order the root would delete an object on the stack.
  QObject root, leaf(&root), owner;
  FwConfig::provide(&root, FwConfig::appRoot(FwFontFamily::notoSans));
  int calls = 0;
  ASSERT_TRUE(FwConfig::watch(&leaf, &owner, [&](const FwConfig&) { ++calls; }));

  struct Change { const char* what; std::function<void(FwConfig&)> apply; bool notifies; };
  // Each new value differs from the app root's, which has scale 0.74, vector icons, adaptive icons
  // on and a logo. A value equal to the old one would not show whether the field is watched.
  const Change changes[] = {
      {"corner", [](FwConfig& c) { c.corner = FwCorner::bottomLeft; }, false},
      {"fontFamily", [](FwConfig& c) { c.fontFamily = FwFontFamily::manrope; }, true},
      {"scale", [](FwConfig& c) { c.scale = 1.0; }, true},
      {"logo", [](FwConfig& c) { c.logo.clear(); }, true},
      {"appState", [](FwConfig& c) { static int state; c.appState = &state; }, true},
      {"iconRendering", [](FwConfig& c) { c.iconRendering = FwIconRendering::raster; }, true},
      {"adaptiveIcons", [](FwConfig& c) { c.adaptiveIcons = false; }, true},
  };
  for (const auto& ch : changes) {
    // Starts from the value now in force, so each replacement differs from the last in one field
    // only and the changes add up.
    FwConfig next = FwConfig::of(&leaf);
    ch.apply(next);
    const int before = calls;
    FwConfig::provide(&root, next);
    // Compares the growth of the count, so one case that notifies wrongly does not fail those
    // after it.
    EXPECT_EQ(calls - before, ch.notifies ? 1 : 0) << ch.what;
  }
  EXPECT_EQ(FwConfig::of(&leaf).fontFamily, FwFontFamily::manrope);
}

TEST(FwConfig, AppRootValues) {
  const FwConfig c = FwConfig::appRoot(FwFontFamily::ibmPlexSans);
  EXPECT_EQ(c.scale, 0.74);
  EXPECT_EQ(c.iconRendering, FwIconRendering::vector);
  EXPECT_TRUE(c.adaptiveIcons);
  // Only the end of the path is compared, which leaves its prefix open.
  EXPECT_TRUE(c.logo.endsWith("assets/icons/app_logo_glyph.svg"));
}

TEST(FwMotion, ReducedOnlyWhenThePlatformSaysSo) {
  QObject root, leaf(&root), owner;
  EXPECT_FALSE(FwMotion::isReduced(&leaf));  // no media information
  EXPECT_FALSE(FwMotion::isReducedFor(nullptr));  // not mounted
  // Without media information the duration passes through unchanged.
  EXPECT_EQ(FwMotion::duration(&leaf, 300ms), 300ms);

  FixedReducedMotionSource platform(true);
  FwMediaInfo::provide(&root, {platform.animationsDisabled()});
  EXPECT_TRUE(FwMotion::isReduced(&leaf));
  EXPECT_TRUE(FwMotion::isReducedFor(&leaf));
  // Reduced motion turns a duration into zero, so code that divides by the result has to handle
  // that.
  EXPECT_EQ(FwMotion::duration(&leaf, 300ms), 0ms);

  std::vector<bool> heard;
  EXPECT_TRUE(FwMotion::isReducedListening(&leaf, &owner, [&](bool r) { heard.push_back(r); }));
  FwMediaInfo::provide(&root, {false});
  FwMediaInfo::provide(&root, {false});  // same value: nothing to tell
  // The single entry also shows that registering does not call the listener with the value in
  // force, which was true.
  EXPECT_EQ(heard, std::vector<bool>{false});
}

TEST(SystemReducedMotionSource, ParsesTheDesktopAnswer) {
  // The answer may end in a line break. Text that is neither true nor false gives no value, which
  // keeps "no answer" apart from "animations off".
  EXPECT_EQ(SystemReducedMotionSource::parseEnableAnimations("true\n"), true);
  EXPECT_EQ(SystemReducedMotionSource::parseEnableAnimations("false"), false);
  EXPECT_EQ(SystemReducedMotionSource::parseEnableAnimations("No such schema"), std::nullopt);
  EXPECT_EQ(SystemReducedMotionSource::parseEnableAnimations(""), std::nullopt);
}

// The clock is declared before the timer source because that is built from it, and members are
// constructed in the order they are declared.
class ThemeFade : public ::testing::Test {
 protected:
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
  QObject window;
};

TEST_F(ThemeFade, SwitchAnimatesThroughLerpedThemes) {
  FwThemeAnimator animator(&window, clock, timers);
  animator.setTheme(AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  EXPECT_EQ(FwTheme::of(&window), FwTheme::defaultLight());  // the first theme shows at once
  animator.setTheme(AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  EXPECT_TRUE(animator.isAnimating());
  // 96 ms is 0.48 of a 200 ms fade (96 / 200), the fraction used for the expected background
  // below.
  timers.advance(96ms);
  const FwTheme mid = FwTheme::of(&window);
  EXPECT_NE(mid, FwTheme::defaultLight());
  EXPECT_NE(mid, FwTheme::defaultDark());
  EXPECT_NEAR(mid.background.r, FwTheme::defaultLight().lerp(FwTheme::defaultDark(), 0.48).background.r, 1e-9);
  // Brings the total to 296 ms, well past the end, where the theme must equal the target exactly
  // and not just nearly.
  timers.advance(200ms);
  EXPECT_FALSE(animator.isAnimating());
  EXPECT_EQ(FwTheme::of(&window), FwTheme::defaultDark());
  EXPECT_EQ(AppTheme::maybeOf(&window)->brightness, FwBrightness::dark);
}

TEST_F(ThemeFade, TheSameThemeAgainChangesNothingNorRestartsAFade) {
  FwThemeAnimator animator(&window, clock, timers);
  const AppTheme light = AppTheme::data(FwBrightness::light, FwTheme::defaultLight());
  const AppTheme dark = AppTheme::data(FwBrightness::dark, FwTheme::defaultDark());
  animator.setTheme(light);
  int restyles = 0;
  QObject watcher;
  // Registered after the first theme is set, so the count covers only what the repeated call
  // causes.
  KitScope<AppTheme>::watch(&window, &watcher, [&restyles](const AppTheme&) { ++restyles; });
  animator.setTheme(light);
  timers.advance(300ms);
  EXPECT_FALSE(animator.isAnimating());
  EXPECT_EQ(restyles, 0) << "the theme shown, given again";

  animator.setTheme(dark);
  timers.advance(96ms);
  const FwTheme mid = FwTheme::of(&window);
  // Gives the target of the running fade again; the theme shown must not jump from its value in
  // the middle.
  animator.setTheme(dark);
  EXPECT_EQ(FwTheme::of(&window), mid);
  // 96 + 112 = 208 ms is past the end of the first fade. Had the second call restarted it, only
  // 112 ms would have run and it would still be animating.
  timers.advance(112ms);
  EXPECT_FALSE(animator.isAnimating()) << "the fade under way ends on its own time";
  EXPECT_EQ(FwTheme::of(&window), FwTheme::defaultDark());
}

TEST_F(ThemeFade, ReducedMotionSwitchesAtOnce) {
  // Provided before the animator gets its themes, so that the change from light to dark already
  // finds motion reduced.
  FwMediaInfo::provide(&window, {true});
  FwThemeAnimator animator(&window, clock, timers);
  animator.setTheme(AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  animator.setTheme(AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  EXPECT_FALSE(animator.isAnimating());
  EXPECT_EQ(FwTheme::of(&window), FwTheme::defaultDark());
  // Shows that no timer was left running for a fade that never began.
  EXPECT_EQ(timers.pendingCount(), 0u);
}

// Passes on English for every text but one, so reading that one tells whether a lookup reached
// this catalogue or the fallback.
class GermanClose final : public FenwykTexts {
 public:
  // Only what the test reads differs from English.
  QString close() const override { return QStringLiteral("Schließen"); }
// Covers the texts without parameters. Those that take arguments are written out below, because
// the macro has no way to pass them on.
#define SAME(k) QString k() const override { return english().k(); }
  SAME(saturationAndBrightness) SAME(hue) SAME(hexCode) SAME(red) SAME(green) SAME(blue) SAME(hueChannel)
  SAME(saturation) SAME(brightness) SAME(lightness) SAME(addColorToFavorites) SAME(favoritesEmptyHint)
  SAME(favoritesHint) SAME(removeAction) SAME(removeFromFavoritesTitle) SAME(keep) SAME(remove) SAME(favorites)
  SAME(recentlyUsed) SAME(noColor) SAME(moreColors) SAME(chooseColor) SAME(previousMonth) SAME(nextMonth)
  SAME(today) SAME(loading)
#undef SAME
  QString chosenColor(const QString& c) const override { return english().chosenColor(c); }
  QString saturationBrightnessValue(int s, int b) const override { return english().saturationBrightnessValue(s, b); }
  QString hueDegrees(int d) const override { return english().hueDegrees(d); }
  QString favoritesFullHint(int m) const override { return english().favoritesFullHint(m); }
  QString removeFavoriteMessage(const QString& c) const override { return english().removeFavoriteMessage(c); }
  QString photoOfCount(int i, int c) const override { return english().photoOfCount(i, c); }
  QString indexOfCount(int i, int c) const override { return english().indexOfCount(i, c); }
  QString percentValue(int v) const override { return english().percentValue(v); }
  QString tabPositionLabel(const QString& n, int p, int c) const override { return english().tabPositionLabel(n, p, c); }
};

TEST(FenwykTexts, EnglishWithoutACatalogueAndTheProvidedOneBelowIt) {
  QObject root, leaf(&root);
  EXPECT_EQ(FenwykTexts::maybeOf(&leaf), nullptr);
  // Never null, unlike the lookup above: with no catalogue provided, this is the English one.
  const FenwykTexts& en = FenwykTexts::of(&leaf);
  EXPECT_EQ(en.close(), "Close");
  EXPECT_EQ(en.chosenColor("#12AB34"), "Chosen color: #12AB34");
  EXPECT_EQ(en.saturationBrightnessValue(40, 75), "Saturation 40%, brightness 75%");
  EXPECT_EQ(en.photoOfCount(2, 5), "Photo 2 of 5");
  EXPECT_EQ(en.indexOfCount(3, 9), "3 of 9");
  EXPECT_EQ(en.percentValue(42), "42%");
  EXPECT_EQ(en.tabPositionLabel("Notes", 2, 5), "Notes, tab 2 of 5");
  EXPECT_EQ(en.favoritesFullHint(50),
            "You can have up to 50 favorite colors. Press and hold one to remove it and make room.");
  FenwykTexts::provide(&root, std::make_shared<GermanClose>());
  // Looks the catalogue up again, because the reference taken earlier was bound before this one
  // was provided.
  EXPECT_EQ(FenwykTexts::of(&leaf).close(), QString::fromUtf8("Schließen"));
}

}  // namespace
