// Fonts from the bundled assets, the text presets and the text element.
#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/runtime/license_registry.h"

using namespace vellumo::kits;

namespace {

// Checks that text styles resolve to the bundled fonts and follow the configuration and theme
// scopes around an object. Loading registers the font files with Qt's application-wide font
// database, and a style's font() is then resolved through QFontInfo, which tells what Qt really
// matched. The presets and the text block look up their family and colour from the object they are
// given, falling back to Noto Sans and the light theme when it has no scope.
TEST(FwFonts, BundledFamiliesAreRegisteredWithTheirWeights) {
  // 25 is a lower bound, so adding font files does not break the test.
  EXPECT_GE(FwFonts::ensureLoaded(), 25);
  const QStringList families = QFontDatabase::families();
  for (auto f : {FwFontFamily::notoSans, FwFontFamily::ibmPlexSans, FwFontFamily::manrope})
    EXPECT_TRUE(families.contains(FwFonts::familyName(f))) << FwFonts::familyName(f).toStdString();
  EXPECT_TRUE(families.contains(FwFonts::monoFamilyName()));
  // A weight the files really have is matched, not synthesised.
  const QFont plex = FwFonts::styleFor(FwFontFamily::ibmPlexSans, 600).font();
  // A QFont only echoes the family and weight asked for. QFontInfo would show a substitute here if
  // the file were not loaded.
  EXPECT_EQ(QFontInfo(plex).family(), "IBM Plex Sans");
  EXPECT_EQ(QFontInfo(plex).weight(), 600);
  EXPECT_EQ(QFontInfo(FwFonts::styleFor(FwFontFamily::manrope).font()).family(), "Manrope");
  EXPECT_EQ(FwFonts::loaderName(FwFontFamily::ibmPlexSans), "IBMPlexSans");
  EXPECT_EQ(FwFonts::styleFor(FwFontFamily::notoSans).weight, 400);
}

TEST(FwTextStyle, ASizeIsThatManyLogicalPixelsOnEveryDevice) {
  FwFonts::ensureLoaded();
  // A device reporting twice the screen's dots per inch: text sized in
  // points would grow on it, text sized in logical pixels does not.
  QImage dense(8, 8, QImage::Format_ARGB32);
  // 192 dots per inch over 0.0254 metres per inch is 7559 dots per metre, cut to a whole number.
  dense.setDotsPerMeterX(int(192 / 0.0254));
  dense.setDotsPerMeterY(int(192 / 0.0254));
  QWidget onScreen;
  struct Case { double size; int pixels; };
  // The font database draws whole pixels only; a fraction rounds, never to 0.
  const Case cases[] = {{11, 11}, {12, 12}, {14, 14}, {18, 18}, {20, 20}, {13.5, 14}, {12.4, 12}, {0.3, 1}};
  // Each size is resolved three ways: on its own, through a widget on screen, and through a
  // painter on the dense image. A font sized in points could pass the first two and still come out
  // larger on the third.
  for (const auto& c : cases) {
    const QFont font = FwFonts::styleFor(FwFontFamily::notoSans).withSize(c.size).font();
    EXPECT_EQ(QFontInfo(font).pixelSize(), c.pixels) << c.size;
    onScreen.setFont(font);
    EXPECT_EQ(onScreen.fontInfo().pixelSize(), c.pixels) << c.size;
    QPainter p(&dense);
    p.setFont(font);
    EXPECT_EQ(p.fontInfo().pixelSize(), c.pixels) << c.size;
  }
  // One line of 14-pixel Noto Sans (ascender 1.069 em, descender 0.293 em)
  // is about 19 pixels high, not the 25 of 14 points at 96 dpi.
  const QFontMetricsF body(FwFonts::styleFor(FwFontFamily::notoSans).withSize(14).font());
  EXPECT_NEAR(body.height(), 14 * 1.362, 1.0);
}

TEST(FwFonts, LicencesAreTheThreeFontsInOrder) {
  // The registry is shared by the whole process, so it is emptied first; entries left by other
  // code would upset the exact count and the order.
  LicenseRegistry::reset();
  FwFonts::registerLicenses();
  const auto entries = LicenseRegistry::entries();
  ASSERT_EQ(entries.size(), 3u);
  const char* packages[] = {"Noto Sans", "IBM Plex Sans", "Manrope"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].packages, QStringList{packages[i]});
    EXPECT_TRUE(entries[i].text.contains("Open Font License")) << packages[i];
  }
}

TEST(FwText, PresetsWithoutScopesUseNotoSansAndTheLightDefault) {
  // Without a parent or a scope of its own, this object makes every preset fall back. The expected
  // colours are the light theme's text and textSecondary.
  QObject lone;
  struct Case { FwTextStyle style; double size; int weight; const char* color; };
  const Case cases[] = {
      {FwText::title(&lone), 16, 400, "#222222"},   {FwText::titleSecondary(&lone), 16, 400, "#454545"},
      {FwText::caption(&lone), 12, 400, "#222222"}, {FwText::body(&lone), 14, 400, "#222222"},
      {FwText::headline(&lone), 18, 600, "#222222"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.style.family, "Noto Sans");
    EXPECT_EQ(c.style.size, c.size);
    EXPECT_EQ(c.style.weight, c.weight);
    EXPECT_EQ(c.style.color.toHex(), c.color);
    EXPECT_TRUE(c.style.ellipsis);
  }
}

TEST(FwText, HeadlineInTheDarkDefault) {
  QObject root;
  AppTheme::provide(&root, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  const FwTextStyle h = FwText::headline(&root);
  EXPECT_EQ(h.size, 18);
  EXPECT_EQ(h.weight, 600);
  // The theme changes only the colour here: size 18 and weight 600 are the same as in the light
  // default.
  EXPECT_EQ(h.color.toHex(), "#DDDDDD");
}

TEST(FwTextBlock, RestylesWhenTheConfiguredFamilyOrTheThemeChanges) {
  QWidget window;
  FwConfig::provide(&window, FwConfig::appRoot(FwFontFamily::notoSans));
  auto* block = new FwTextBlock("A long label that wraps instead of being cut", std::nullopt, &window);
  EXPECT_EQ(block->font().family(), "Noto Sans");
  EXPECT_TRUE(block->wordWrap());
  // With no style passed in, the block takes size 16, the same as the title preset.
  EXPECT_EQ(block->effectiveStyle().size, 16);

  // Providing again on the same window replaces the configuration. The block has restyled itself
  // by the time the call returns, as the next line reads its font without an event loop turn.
  FwConfig::provide(&window, FwConfig::appRoot(FwFontFamily::manrope));
  EXPECT_EQ(block->font().family(), "Manrope");
  EXPECT_EQ(QFontInfo(block->font()).family(), "Manrope");

  AppTheme::provide(&window, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  EXPECT_EQ(block->palette().color(QPalette::WindowText).name(), "#dddddd");
}

TEST(FwTextBlock, AWidgetWithoutAConfigurationScopeGetsTheDefaults) {
  FwTextBlock block("Text");
  EXPECT_EQ(block.font().family(), "Noto Sans");
  EXPECT_EQ(block.palette().color(QPalette::WindowText).name(), "#222222");
}

}  // namespace
