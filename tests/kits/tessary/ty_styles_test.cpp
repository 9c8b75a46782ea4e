// Desktop kit styles: text presets, overlays, focus ring, platform, texts,
// and the interaction-state rules.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <cmath>
#include <QtGui/QPainter>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_interaction.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"

using namespace vellumo::kits;

namespace {

// The root carries a provided theme and the expected colours come from that same default dark
// theme. A preset that takes the wrong colour role therefore fails under its own name rather than
// on a hard-coded value.
TEST(TyText, PresetsHaveTheirSizesWeightsAndColours) {
  QObject root;
  AppTheme::provide(&root, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  const FwTheme& t = FwTheme::defaultDark();
  struct Case { const char* name; FwTextStyle s; double size; int weight; FwColor color; };
  const Case cases[] = {
      {"caption", TyText::caption(&root), 12, 400, t.text},
      {"captionSecondary", TyText::captionSecondary(&root), 12, 400, t.textSecondary},
      {"label", TyText::label(&root), 13, 500, t.text},
      {"body", TyText::body(&root), 14, 400, t.text},
      {"bodyStrong", TyText::bodyStrong(&root), 14, 600, t.text},
      {"bodyStrongSecondary", TyText::bodyStrongSecondary(&root), 14, 600, t.textSecondary},
      {"titleStrong", TyText::titleStrong(&root), 15, 600, t.text},
      {"heading", TyText::heading(&root), 17, 600, t.text},
      {"display", TyText::display(&root), 20, 600, t.text},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.s.size, c.size) << c.name;
    EXPECT_EQ(c.s.weight, c.weight) << c.name;
    EXPECT_EQ(c.s.color, c.color) << c.name;
    EXPECT_TRUE(c.s.ellipsis) << c.name;
    EXPECT_EQ(c.s.family, "Noto Sans") << c.name;
  }
  // The secondary twins differ only in colour.
  EXPECT_EQ(TyText::bodyStrongSecondary(&root).withColor(t.text), TyText::bodyStrong(&root));
  // Putting the primary text colour on the secondary caption must give a style equal in all that
  // the comparison covers, so a size or weight changed in one twin and not in the other fails
  // here.
  EXPECT_EQ(TyText::captionSecondary(&root).withColor(t.text), TyText::caption(&root));
  const FwTextStyle red = TyText::style(&root, 14, FwColor::rgb(0xFF0000), 600);
  EXPECT_EQ(red.weight, 600);
  EXPECT_EQ(red.size, 14);
  EXPECT_EQ(red.color.toHex(), "#FF0000");
}

// The lookup has three stages here: no theme at all gives the light text colour, a theme with only
// its brightness set gives the dark one, and a provided font configuration changes the family
// without touching the theme.
TEST(TyText, WithoutAThemeThePresetsUseTheDefaultsAndFamiliesOnlyAddCacheEntries) {
  QObject lone;
  EXPECT_EQ(TyText::body(&lone).color.toHex(), "#222222");
  AppTheme plainDark;
  plainDark.brightness = FwBrightness::dark;
  AppTheme::provide(&lone, plainDark);
  EXPECT_EQ(TyText::body(&lone).color.toHex(), "#DDDDDD");

  // The count is taken after body() has already run for this object, so its base style is in the
  // cache. The test compares against this starting value because entries made by other tests in
  // the same process may be counted too.
  const std::size_t before = TyText::cachedBaseStyles();
  TyText::body(&lone);
  EXPECT_EQ(TyText::cachedBaseStyles(), before);
  // A new family at the same size and weight adds exactly one entry. That needs the Manrope body
  // style not to have been cached earlier in the process.
  FwConfig::provide(&lone, FwConfig::appRoot(FwFontFamily::manrope));
  EXPECT_EQ(TyText::body(&lone).family, "Manrope");
  EXPECT_EQ(TyText::cachedBaseStyles(), before + 1);
}

TEST(TyColors, OverlaysReplaceAlpha) {
  // This is a copy, so lowering the alpha below changes no other user of the default light theme.
  FwTheme t = FwTheme::defaultLight();
  t.text = t.text.withAlpha(0.5);  // the theme's own alpha does not multiply
  // The top byte of argb32 is the alpha: 0x0F is 15 of 255, about 6 percent. If the theme's alpha
  // of 0.5 were multiplied in, the byte would come out near 0x07 instead.
  EXPECT_EQ(TyColors::hoverOverlay(t).argb32(), 0x0F222222u);
  EXPECT_EQ(TyColors::pressedOverlay(t).argb32(), 0x1A222222u);
  // This overlay takes its colour from the accent, so the changed text colour does not show in it.
  EXPECT_EQ(TyColors::accentOverlay(t).argb32(), 0x1F0D0D0Du);
}

TEST(TyBorders, FocusRingIsTwoPointsOfAccentWithRadiusSixUnlessGiven) {
  QObject root;
  AppTheme::provide(&root, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  const TyFocusRing ring = TyBorders::focus(&root);
  EXPECT_EQ(ring.width, 2);
  EXPECT_EQ(ring.color.toHex(), "#FFFFFF");
  EXPECT_EQ(ring.radii, TyCornerRadii::all(6));
  const TyCornerRadii custom{4, 4, 8, 8};
  EXPECT_EQ(TyBorders::focus(&root, custom).radii, custom);

  // Painted inside the box: the outermost pixel row is the ring, nothing outside.
  QImage img(40, 20, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels. Without this fill the check for an empty middle could
  // fail, or pass by chance.
  img.fill(Qt::transparent);
  QPainter p(&img);
  // Radius 0 gives straight edges, so the ring's two points cover rows 0 and 1 across the full
  // width.
  TyBorders::focus(&root, TyCornerRadii::all(0)).paint(p, QRectF(0, 0, 40, 20));
  p.end();
  // QColor::rgb() leaves out the real alpha and reports it as opaque, so only the colour is
  // compared. An unpainted transparent pixel would read as black and still fail.
  EXPECT_EQ(img.pixelColor(20, 0).rgb(), QColor(Qt::white).rgb());
  EXPECT_EQ(img.pixelColor(20, 10).alpha(), 0);
}

// Corners larger than half the box stop at half: a round control's ring is
// a circle (no octagon of crossing arcs), a pill's ends are whole half
// circles that reach the box's edges.
TEST(TyBorders, FocusRingCornersStopAtHalfTheBox) {
  QObject root;
  AppTheme::provide(&root, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  // Each radius is measured against half the shorter side: 16 in a 20 x 20 box is cut to 10, 14 in
  // 94 x 28 is exactly the half and stays, and 30 in 40 x 24 is cut to 12.
  const struct {
    QSizeF box;
    double radius;
  } cases[] = {{{20, 20}, 16}, {{94, 28}, 14}, {{40, 24}, 30}};
  for (const auto& c : cases) {
    QImage img(c.box.toSize(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    TyBorders::focus(&root, TyCornerRadii::all(c.radius)).paint(p, QRectF(QPointF(0, 0), c.box));
    p.end();
    // In these boxes the height is never more than the width, so r is also half the height. The
    // end circles below rely on that when they use r as the vertical centre.
    const double r = std::min(c.box.width(), c.box.height()) / 2;  // the corners drawn
    const double w = c.box.width(), h = c.box.height();
    // The pixel the point falls in.
    auto alpha = [&](QPointF at) { return img.pixelColor(int(std::floor(at.x())), int(std::floor(at.y()))).alpha(); };
    // The ring's middle line at the four edge middles and around each end.
    for (QPointF at : {QPointF(w / 2, 1), QPointF(w / 2, h - 1), QPointF(1, h / 2), QPointF(w - 1, h / 2)})
      EXPECT_GT(alpha(at), 200) << c.box.width() << " at " << at.x() << "," << at.y();
    // Sixteen steps of 22.5 degrees go once round. Angles whose cosine is negative belong to the
    // left end circle, the others to the right one; in the square box both circles share one
    // centre.
    for (int step = 0; step < 16; ++step) {
      const double a = step * M_PI / 8;
      const QPointF centre(a > M_PI / 2 && a < 3 * M_PI / 2 ? r : w - r, r);
      const QPointF dir(std::cos(a), std::sin(a));
      // Only steps 4 and 12, straight down and straight up, fall under 0.3. The next nearest steps
      // have a cosine of about 0.38 and are still checked.
      if (std::abs(dir.x()) < 0.3) continue;  // the straight edges, checked above
      // The ring is two points wide, so r - 1 is its middle line. The limit is lower than the 200
      // used on the straight edges because a pixel on the curve may be covered only in part.
      EXPECT_GT(alpha(centre + dir * (r - 1)), 120) << c.box.width() << " angle " << step;
      // Just outside the round end nothing is drawn: no corner sticks out.
      const QPointF beyond = centre + dir * (r + 1.5);
      // Many of these points lie off the image and have no pixel to read. In the 20 x 20 box step
      // 0 lands at x = 21.5 and is left out, while step 2, at 45 degrees, lands near 18.1 and is
      // checked.
      if (QRectF(0, 0, w, h).contains(beyond)) {
        EXPECT_LT(alpha(beyond), 40) << c.box.width() << " angle " << step;
      }
    }
  }
}

// On a fill close to the accent the ring gains an inner ring in the colour
// drawn on that fill; elsewhere it stays a single accent ring.
TEST(TyBorders, FocusOnAnAccentFillStaysVisible) {
  QObject root;
  AppTheme::provide(&root, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  const FwTheme& t = FwTheme::defaultLight();
  for (bool accentFill : {true, false}) {
    const FwColor fill = accentFill ? t.accent : t.buttonBackground;
    QImage img(80, 32, QImage::Format_ARGB32);
    // The image starts out opaque in the fill colour, so that a pixel the ring leaves alone can be
    // recognised as still having that colour.
    img.fill(fill.toQColor());
    QPainter p(&img);
    TyBorders::focus(&root).paintOn(p, QRectF(0, 0, 80, 32), fill, t.onAccent);
    p.end();
    // The outer ring is the accent in both rounds. Column 40 is the middle of the 80 wide box,
    // well clear of the rounded corners.
    EXPECT_EQ(img.pixelColor(40, 0).rgb(), t.accent.toQColor().rgb());
    // Rows 0 and 1 belong to the outer ring, so row 2 is the first one that shows either the inner
    // ring or the bare fill.
    const QColor inside = img.pixelColor(40, 2);
    if (accentFill) {
      // The check asks for enough contrast with the accent, not for one exact colour, so it
      // depends on the inner ring being visible and not on its precise shade.
      EXPECT_GT(FwTheme::contrastRatio(FwColor::fromArgb32(inside.rgba()), t.accent), 3.0);
    } else {
      EXPECT_EQ(inside.rgb(), fill.toQColor().rgb());
    }
  }
}

TEST(TyPlatform, AppleOnlyForMacOsAndIos) {
  for (auto p : {FwTargetPlatform::android, FwTargetPlatform::fuchsia, FwTargetPlatform::linux, FwTargetPlatform::windows})
    EXPECT_FALSE(TyPlatform::isApple(p));
  EXPECT_TRUE(TyPlatform::isApple(FwTargetPlatform::macOS));
  EXPECT_TRUE(TyPlatform::isApple(FwTargetPlatform::iOS));
  QObject root;
  AppTheme mac = AppTheme::data(FwBrightness::light, FwTheme::defaultLight());
  // The platform is set after data() has built the theme, and the object overload must answer from
  // this provided value. The result then does not depend on the system the tests run on.
  mac.platform = FwTargetPlatform::macOS;
  AppTheme::provide(&root, mac);
  EXPECT_TRUE(TyPlatform::isApple(&root));
}

TEST(TessaryTexts, EnglishWithoutACatalogue) {
  QObject lone;
  // maybeOf() tells the caller that no catalogue was provided, while of() falls back to English
  // and always has a reference to return.
  EXPECT_EQ(TessaryTexts::maybeOf(&lone), nullptr);
  const TessaryTexts& t = TessaryTexts::of(&lone);
  EXPECT_EQ(t.close(), "Close");
  EXPECT_EQ(t.cancelling(), QString::fromUtf8("Cancelling…"));
  EXPECT_EQ(t.unsavedChangesMessage(), QString::fromUtf8("Your changes haven’t been saved yet. To save them, click Update."));
  EXPECT_EQ(t.resizeColumn("Title"), "Resize column Title");
}

TEST(TyInteraction, ContextClickRule) {
  // Of the three flags in the event, the middle one marks the secondary button; the outer two are
  // both set for a Control-click. The last number is the event's id, which also labels a failing
  // row.
  struct Case { bool apple; TyPointerDown e; bool expected; };
  const Case cases[] = {
      {false, {TyPointerKind::mouse, false, true, false, 1}, true},
      {false, {TyPointerKind::mouse, true, false, true, 2}, false},  // Control-click elsewhere is a tap
      {true, {TyPointerKind::mouse, true, false, true, 3}, true},
      {true, {TyPointerKind::trackpad, true, false, true, 4}, true},
      {true, {TyPointerKind::touch, false, true, false, 5}, false},
      {false, {TyPointerKind::stylus, false, true, false, 6}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isContextClick(c.apple, c.e), c.expected) << c.e.eventId;
}

TEST(TyInteraction, ControlClickOnAppleOpensTheMenuAndSwallowsTheTap) {
  TyInteractionTracker t;
  t.setEnabled(true);
  const TyPointerDown ctrlClick{TyPointerKind::mouse, true, false, true, 100};
  // Opening the menu also arms a swallow for the tap that the same press would produce. The first
  // tapActivates() uses it up, so the second one answers true again.
  EXPECT_TRUE(t.pointerDownOpensMenu(ctrlClick, true, true));
  EXPECT_FALSE(t.tapActivates());
  EXPECT_TRUE(t.tapActivates());  // only the one tap
  // The same event seen by an outer region opens nothing more.
  TyInteractionTracker outer;
  EXPECT_FALSE(outer.pointerDownOpensMenu(ctrlClick, true, true));
  // The new id makes this a separate event. A secondary click opens the menu without arming the
  // swallow, so the next tap still activates.
  const TyPointerDown rightClick{TyPointerKind::mouse, false, true, false, 101};
  EXPECT_TRUE(t.pointerDownOpensMenu(rightClick, true, false));
  EXPECT_TRUE(t.tapActivates());
}

TEST(TyInteraction, StatesNeedKeyboardModeForFocusAndEnablementForPress) {
  TyInteractionTracker t;
  // A new tracker starts out disabled, so this press must not show up in the states and the tap
  // after it must not activate. The press is made again once the tracker is enabled.
  t.pressDown();
  EXPECT_FALSE(t.states(false, false).pressed);
  EXPECT_TRUE(t.states(false, false).disabled);
  EXPECT_FALSE(t.tapActivates());
  t.setEnabled(true);
  t.pressDown();
  t.setSelected(true);
  // The return value says whether the hover state changed, which is why repeating the same value
  // gives false.
  EXPECT_TRUE(t.setHovered(true));
  EXPECT_FALSE(t.setHovered(true));
  t.setFocusReported(true);
  // With focus reported, the focused state still needs both arguments to be true. The checks below
  // take away one and then the other, and focus disappears each time, while pressed, hovered and
  // selected stay independent of the second argument.
  const auto s = t.states(true, false);
  EXPECT_TRUE(s.pressed && s.hovered && s.selected && !s.disabled);
  EXPECT_FALSE(s.focused);
  EXPECT_TRUE(t.states(true, true).focused);
  EXPECT_FALSE(t.states(false, true).focused);
}

}  // namespace
