// The kit theme: both defaults against the published table, the light and
// dark derivations, contrast, readable-on, lerp and the lookup fallback.
#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <cstdint>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/appearance/fw_theme_variant.h"

using namespace vellumo::kits;

namespace {

// Both default themes, field by field, as the theme table publishes them
// (alpha rounded to 8 bits like every ARGB comparison).
struct DefaultRow { const char* field; std::uint32_t light; std::uint32_t dark; };
// Rows are compared with the theme's fields by index as well as by name, so a new field needs a
// row at the same position. The top byte is the alpha: 0x66 is 102 of 255, or 0.4.
const DefaultRow kDefaultRows[] = {
    {"background", 0xFFFFFFFFu, 0xFF0D0D0Du},
    {"themeTint", 0xFF0D0D0Du, 0xFF0D0D0Du},
    {"text", 0xFF222222u, 0xFFDDDDDDu},
    {"textSecondary", 0xFF454545u, 0xFFDDDDDDu},
    {"cursor", 0xFF222222u, 0xFFDDDDDDu},
    {"fieldFill", 0xFFF5F5F5u, 0xFF171717u},
    {"placeholder", 0xFF607D8Bu, 0xFF454545u},
    {"surface", 0xFFFAFAFAu, 0xFF121212u},
    {"icon", 0xFF323232u, 0xFFCDCDCDu},
    {"iconButtonForeground", 0xFF171717u, 0xFFCDCDCDu},
    {"iconButtonHighlight", 0x80D9D9D9u, 0x80D9D9D9u},
    {"iconButtonBackground", 0xFFF5F5F5u, 0xFF171717u},
    {"iconButtonOverlay", 0x0F000000u, 0x14FFFFFFu},
    {"iconButtonSelectedBackground", 0xFF000000u, 0xFFFFFFFFu},
    {"iconButtonSelectedForeground", 0xFFFFFFFFu, 0xFF000000u},
    {"buttonBackground", 0xFFF5F5F5u, 0xFF171717u},
    {"buttonDisabledBackground", 0xBFF5F5F5u, 0xBF171717u},
    {"buttonDisabledForeground", 0x26000000u, 0xFFCDCDCDu},
    {"accent", 0xFF0D0D0Du, 0xFFFFFFFFu},
    {"onAccent", 0xFFFFFFFFu, 0xFF0D0D0Du},
    {"divider", 0xFFF5F5F5u, 0xFF171717u},
    {"sheetBackground", 0xFFFFFFFFu, 0xFF0D0D0Du},
    {"sheetHandle", 0xFFF5F5F5u, 0xFF171717u},
    {"tagBackground", 0x66D9D9D9u, 0xFF171717u},
    {"tagText", 0xFF222222u, 0xFFDDDDDDu},
    {"tagSelectedBackground", 0xFF222222u, 0xFFDDDDDDu},
    {"tagSelectedText", 0xFFFFFFFFu, 0xFF171717u},
    {"progressFill", 0xFF222222u, 0xFFFFFFFFu},
    {"cardBackground", 0xFFFAFAFAu, 0xFF0D0D0Du},
    {"cardBorder", 0xFFF5F5F5u, 0xFF171717u},
    {"outline", 0xFFF5F5F5u, 0xFF171717u},
    {"tooltipBackground", 0xFFFAFAFAu, 0xFF121212u},
    {"switchTrackOn", 0xFF171717u, 0xFFDDDDDDu},
    {"switchTrackOff", 0xFFE1E1E1u, 0xFF282828u},
    {"switchThumb", 0xFFFFFFFFu, 0xFF0D0D0Du},
    {"swatchOutline", 0xFFC8C8C8u, 0xFF7D7D7Du},
    {"panelBorder", 0xFFF5F5F5u, 0xFF323232u},
    {"calendarSelectedBackground", 0xFF1A1A1Au, 0xFFFFFFFFu},
    {"calendarSelectedText", 0xFFFFFFFFu, 0xFF1A1A1Au},
    {"calendarDayText", 0xFF1A1A1Au, 0xFFFFFFFFu},
    {"calendarHighlight", 0xFFEEEEEEu, 0xFF3A3A3Au},
    {"calendarMarker", 0xFF888888u, 0x8AFFFFFFu},
    {"progressTrack", 0xFFE6E6E6u, 0xFF2B2B2Bu},
    {"progressTrackSoft", 0xFFF6F6F6u, 0xFF404040u},
};

// Pads to eight digits so that a low alpha keeps its leading zero, as in 0F000000. Comparing text
// makes a failure show readable colours in place of decimal numbers.
QString hex8(std::uint32_t argb) { return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }

// Looks a field up by name through its member pointer. An unknown name records a failure and
// returns a default colour, so the remaining rows are still checked.
FwColor fieldOf(const FwTheme& t, std::string_view name) {
  for (const auto& f : FwTheme::fields())
    if (f.name == name) return t.*f.member;
  ADD_FAILURE() << "no field " << name;
  return {};
}

TEST(FwTheme, DefaultsMatchTheTableFieldByField) {
  // Must stop the test on a mismatch, because the loop below uses the row index on the theme's own
  // field list.
  ASSERT_EQ(std::size(kDefaultRows), std::size_t(FwTheme::kFieldCount));
  for (std::size_t i = 0; i < std::size(kDefaultRows); ++i) {
    const auto& row = kDefaultRows[i];
    // Declaration order is the table's order (it is also the lerp order).
    EXPECT_EQ(FwTheme::fields()[i].name, row.field);
    EXPECT_EQ(hex8(fieldOf(FwTheme::defaultLight(), row.field).argb32()), hex8(row.light)) << row.field << " light";
    EXPECT_EQ(hex8(fieldOf(FwTheme::defaultDark(), row.field).argb32()), hex8(row.dark)) << row.field << " dark";
  }
}

TEST(FwTheme, LightConstructorDerivesWhatOverridesWouldGive) {
  // The light default's base colours alone, no overrides.
  const FwTheme t = FwTheme::light(FwColor::rgb(0x0D0D0D), FwColor::rgb(0xFFFFFF), FwColor::rgb(0x323232),
                                   FwColor::rgb(0x222222), FwColor::rgb(0xFAFAFA), FwColor::rgb(0xF5F5F5),
                                   FwColor::rgb(0x222222));
  // A quarter of the way from text to background: 34 + 0.25 * (255 - 34) = 89.25, which is 0x59.
  EXPECT_EQ(t.textSecondary.toHex(), "#595959");
  EXPECT_EQ(t.placeholder.toHex(), "#595959");
  EXPECT_EQ(t.switchTrackOff.toHex(), "#E2E2E2");
  // border = lerp(surfaceAlt, text, 0.15), fed to the outline and the tags.
  EXPECT_EQ(t.swatchOutline.toHex(), "#D5D5D5");
  EXPECT_EQ(t.tagBackground.argb32(), t.swatchOutline.withAlpha(0.4).argb32());
  EXPECT_EQ(t.onAccent.toHex(), "#FFFFFF");
  EXPECT_EQ(t.panelBorder, t.fieldFill);
}

TEST(FwTheme, DarkConstructorDiffersFromLightWhereTheRulesSay) {
  const FwColor accent = FwColor::rgb(0x3366FF), bg = FwColor::rgb(0x101820), icon = FwColor::rgb(0xC0C0C0),
                on = FwColor::rgb(0x001133), emph = FwColor::rgb(0xE0E0E0), surf = FwColor::rgb(0x141C24),
                alt = FwColor::rgb(0x1A222A), text = FwColor::rgb(0xEEEEEE);
  // Only this one override is set, and both themes get it, so any difference between them comes
  // from their own rules.
  const FwThemeOverrides o{.iconButtonForeground = FwColor::rgb(0x123456)};
  // The dark constructor takes one base colour more than the light one, in fourth place: the
  // colour for content on the accent. It must not slip by one, as all the arguments have the same
  // type.
  const FwTheme d = FwTheme::dark(accent, bg, icon, on, emph, surf, alt, text, o);
  const FwTheme l = FwTheme::light(accent, bg, icon, emph, surf, alt, text, o);
  EXPECT_EQ(d.themeTint, bg);
  EXPECT_EQ(l.themeTint, accent);
  EXPECT_EQ(d.onAccent, on);
  EXPECT_EQ(d.iconButtonSelectedForeground, on);
  EXPECT_EQ(d.buttonDisabledForeground, icon);
  EXPECT_EQ(d.tagBackground, alt);
  EXPECT_EQ(d.tagSelectedText, alt);
  EXPECT_EQ(d.progressFill, accent);
  EXPECT_EQ(d.cardBackground, bg);
  // The dark switch track follows emphasis, not the icon-button override.
  EXPECT_EQ(d.switchTrackOn, emph);
  // The light theme does follow the override here, so its switch track changes with the icon
  // button's foreground.
  EXPECT_EQ(l.switchTrackOn, FwColor::rgb(0x123456));
  EXPECT_EQ(d.panelBorder, FwColor::lerp(alt, text, 0.25));
  EXPECT_EQ(d.iconButtonOverlay.argb32(), 0x14FFFFFFu);
  EXPECT_EQ(l.iconButtonOverlay.argb32(), 0x0F000000u);
  // For the red channel: 238 + 0.3 * (16 - 238) = 171.4, so the dark secondary text moves towards
  // the background.
  EXPECT_EQ(d.textSecondary, FwColor::lerp(text, bg, 0.3));
}

TEST(FwTheme, ContrastFollowsTheWcagDefinition) {
  struct Case { std::uint32_t a, b; double ratio; };
  // The ratio is (L1 + 0.05) / (L2 + 0.05) with the lighter colour on top, so white on black gives
  // 1.05 / 0.05 = 21. The two greys lie just either side of 4.5, WCAG's AA minimum for normal
  // text.
  const Case cases[] = {{0xFFFFFF, 0x000000, 21.0}, {0x767676, 0xFFFFFF, 4.54}, {0x777777, 0xFFFFFF, 4.48},
                        {0x808080, 0x808080, 1.0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(FwTheme::contrastRatio(FwColor::rgb(c.a), FwColor::rgb(c.b)), c.ratio, 0.01);
    // Swapping the colours must not change the ratio, so callers need not know which one is
    // lighter.
    EXPECT_NEAR(FwTheme::contrastRatio(FwColor::rgb(c.b), FwColor::rgb(c.a)), c.ratio, 0.01);
  }
  // Alpha does not count.
  EXPECT_DOUBLE_EQ(FwTheme::contrastRatio(FwColor::rgb(0xFFFFFF).withAlpha(0), FwColor::rgb(0)), 21.0);
}

TEST(FwTheme, ReadableOnPrefersTextAndKeepsTies) {
  const FwTheme& light = FwTheme::defaultLight();
  // On white, the theme's white background colour has a contrast of only 1, so the dark text is
  // chosen. On black the background colour gives 21 and wins.
  EXPECT_EQ(FwTheme::readableOn(FwColor::rgb(0xFFFFFF), light).toHex(), "#222222");
  EXPECT_EQ(FwTheme::readableOn(FwColor::rgb(0x000000), light).toHex(), "#FFFFFF");
  // Equal contrast against text and background: text wins.
  FwTheme tie = light;
  tie.text = FwColor::rgb(0x000000);
  tie.background = FwColor::rgb(0x000000);
  EXPECT_EQ(FwTheme::readableOn(FwColor::rgb(0x777777), tie), tie.text);
}

TEST(FwTheme, LerpEndsAreTheEndThemesAndMiddleIsFieldWise) {
  const FwTheme& a = FwTheme::defaultLight();
  const FwTheme& b = FwTheme::defaultDark();
  // Both ends must be exactly equal in every field, with no rounding left over from the
  // interpolation.
  EXPECT_EQ(a.lerp(b, 0), a);
  EXPECT_EQ(a.lerp(b, 1), b);
  const FwTheme mid = a.lerp(b, 0.5);
  for (const auto& f : FwTheme::fields())
    EXPECT_EQ(mid.*f.member, FwColor::lerp(a.*f.member, b.*f.member, 0.5)) << f.name;
  // Channels are clamped when t runs past the ends.
  EXPECT_EQ(a.lerp(b, 2).background.argb32(), 0xFF000000u);
}

TEST(FwTheme, OfFallsBackByBrightnessWhenTheAppThemeCarriesNone) {
  QObject root, child(&root);
  child.setParent(&root);
  // No app theme is provided anywhere above the child yet, so the current light theme is used.
  EXPECT_EQ(FwTheme::of(&child), FwTheme::currentLight());
  AppTheme plain;
  plain.brightness = FwBrightness::dark;
  AppTheme::provide(&root, plain);
  // The provided app theme holds a brightness but no kit theme, so the brightness picks which
  // current theme applies.
  EXPECT_EQ(FwTheme::of(&child), FwTheme::currentDark());

  FwTheme custom = FwTheme::defaultDark();
  custom.accent = FwColor::rgb(0xFF0000);
  FwTheme::setCurrentDark(custom);
  EXPECT_EQ(FwTheme::of(&child).accent.toHex(), "#FF0000");
  // The current themes are shared by the whole process, so the default is put back for later
  // tests. The check above does not end the test when it fails, so this line still runs.
  FwTheme::setCurrentDark(FwTheme::defaultDark());

  AppTheme::provide(&root, AppTheme::data(FwBrightness::light, FwTheme::defaultDark()));
  // A kit theme carried by the app theme wins over the brightness: light is set here, and the dark
  // theme still comes back.
  EXPECT_EQ(FwTheme::of(&child), FwTheme::defaultDark());
}

TEST(AppTheme, DataTakesSelectionColoursFromTheKitTheme) {
  const AppTheme app = AppTheme::data(FwBrightness::dark, FwTheme::defaultDark());
  EXPECT_EQ(app.cursorColor.toHex(), "#DDDDDD");
  // Alpha 0x40 is 64 of 255, a quarter once rounded, on the same white as the dark theme's accent.
  EXPECT_EQ(app.selectionColor.argb32(), 0x40FFFFFFu);
  EXPECT_EQ(app.selectionHandleColor.toHex(), "#FFFFFF");
  EXPECT_EQ(app.scaffoldBackground.toHex(), "#0D0D0D");
  EXPECT_EQ(app.fontFamily, FwFontFamily::notoSans);
}

TEST(FwThemeVariant, TextFormsAndOrder) {
  EXPECT_EQ(textForm(FwThemeMode::scheduled), "FwThemeMode.scheduled");
  EXPECT_EQ(textForm(FwThemeVariant::standard), "FwThemeVariant.standard");
  EXPECT_EQ(textForm(FwThemeVariant::mist), "FwThemeVariant.mist");
  EXPECT_EQ(textForm(FwThemeVariant::midnight), "FwThemeVariant.midnight");
  EXPECT_EQ(textForm(FwThemeVariant::moss), "FwThemeVariant.moss");
  // Holds only while moss is the last variant and the values count up from 0, so a variant added
  // after it has to change this line too.
  EXPECT_EQ(int(FwThemeVariant::moss) + 1, kFwThemeVariantCount);
}

TEST(FwColor, HexAndRounding) {
  EXPECT_EQ(FwColor::rgb(0x0a0b0c).toHex(), "#0A0B0C");
  // The hex text has six digits and leaves the alpha out, so compare argb32 where transparency
  // matters.
  EXPECT_EQ(FwColor::rgb(0x123456).withAlpha(0.5).toHex(), "#123456");
  // 0.5 * 255 is 127.5, which rounds up to 128, or 0x80.
  EXPECT_EQ(FwColor::rgb(0x123456).withAlpha(0.5).argb32(), 0x80123456u);
  // Kept as fractions: a half step rounds only when asked for 8 bits.
  const FwColor half = FwColor::lerp(FwColor::rgb(0), FwColor::rgb(0x010101), 0.5);
  EXPECT_DOUBLE_EQ(half.r, 0.5 / 255.0);
}

}  // namespace
