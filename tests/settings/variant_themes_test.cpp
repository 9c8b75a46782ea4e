/*
 * Checks the theme palettes and the chooser that offers them. The first test runs a table of named
 * variants through VariantThemes::themeFor and label, then compares three themes built by hand as
 * a whole. The second ties the light and dark lists to the full set of variants. The third shows a
 * real VariantChooser in a window for each brightness, reads its swatches back through
 * findChildren and clicks two of them. The table and the lists must agree with each other, so a
 * new variant needs a row here as well as a place in one list.
 */
#include "settings/ui/variant_themes.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include "kits/tessary/gallery_support.h"
#include "settings/ui/variant_chooser.h"

#include "l10n/localization_scope.h"

namespace vellumo {
namespace {

using kits::FwBrightness;
using kits::FwColor;
using kits::FwTheme;
using V = kits::FwThemeVariant;

// HexRgb leaves out the alpha, so two colours that differ only in opacity compare equal here. The
// upper case matches the way the table spells its colours.
QString hex(const FwColor& color) { return color.toQColor().name(QColor::HexRgb).toUpper(); }

TEST(VariantThemes, EveryVariantHasItsOwnPaletteBuiltForItsBrightness) {
  // One row for each named variant, ten light and then ten dark. V::standard has no row because
  // its theme depends on the asked brightness; it is checked on its own below.
  const struct {
    V variant;
    const char* label;
    bool dark;
    const char *accent, *background, *text;
  } cases[] = {
      {V::ocean, "Ocean", false, "#1D6FB8", "#F6FAFD", "#13293D"},
      {V::sage, "Sage", false, "#4F7942", "#F7FAF6", "#1E2B1C"},
      {V::lavender, "Lavender", false, "#6A4FB8", "#FAF8FD", "#241B38"},
      {V::peach, "Peach", false, "#A85B1D", "#FDF9F5", "#33220F"},
      {V::rose, "Rose", false, "#B84A6E", "#FDF8F9", "#351721"},
      {V::mint, "Mint", false, "#177863", "#F5FBF9", "#10322A"},
      {V::sand, "Sand", false, "#866B3A", "#FBF8F2", "#2E2718"},
      {V::sky, "Sky", false, "#1D74B3", "#F4FAFE", "#0F2A40"},
      {V::terracotta, "Terracotta", false, "#B25438", "#FCF8F6", "#351F16"},
      {V::mist, "Mist", false, "#3B4754", "#F8F9FA", "#1B1F24"},
      {V::midnight, "Midnight", true, "#6FA8E8", "#0A1220", "#D6E1F0"},
      {V::abyss, "Abyss", true, "#4FC3D9", "#071417", "#D2E6E9"},
      {V::forest, "Forest", true, "#6FBF73", "#0B140D", "#D8E5D9"},
      {V::wine, "Wine", true, "#D96A8B", "#170B10", "#EBD9DF"},
      {V::amethyst, "Amethyst", true, "#A17FE0", "#120D1C", "#E2DAEE"},
      {V::amber, "Amber", true, "#E0A458", "#121110", "#E0DCD5"},
      {V::petrol, "Petrol", true, "#3FB8AF", "#0A1416", "#D4E4E6"},
      {V::chocolate, "Chocolate", true, "#C88A5E", "#150F0B", "#E8DDD4"},
      {V::slate, "Slate", true, "#8FA6C2", "#10141A", "#D9DEE6"},
      {V::moss, "Moss", true, "#9CB868", "#10130C", "#DCE2D2"},
  };
  QObject context;
  // The labels are looked up through the context object, so the English scope has to be installed
  // on it before the first call of label.
  LocalizationScope::install(&context, Locale{"en"});
  EXPECT_EQ(VariantThemes::label(V::standard, &context), "Standard");
  // Collects one background per variant. A set drops repeats, so two variants sharing a background
  // would leave it smaller than the table.
  std::set<QString> backgrounds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The asked brightness does not matter for a named variant.
    for (FwBrightness asked : {FwBrightness::light, FwBrightness::dark}) {
      // Asking a dark variant for its light theme, or the other way round, must give the same
      // palette. Midnight asked as light still has the background #0A1220.
      const FwTheme& theme = VariantThemes::themeFor(asked, c.variant);
      EXPECT_EQ(hex(theme.accent), c.accent);
      EXPECT_EQ(hex(theme.background), c.background);
      EXPECT_EQ(hex(theme.text), c.text);
      // The dark constructor draws the background colour on the accent; the
      // light one white.
      EXPECT_EQ(hex(theme.onAccent), c.dark ? c.background : "#FFFFFF");
    }
    EXPECT_EQ(VariantThemes::label(c.variant, &context), c.label);
    // Asking for light alone is enough, as the loop above has compared the background for both
    // brightnesses.
    backgrounds.insert(hex(VariantThemes::themeFor(FwBrightness::light, c.variant).background));
  }
  // Twenty rows need twenty different backgrounds; one repeated colour would give 19.
  EXPECT_EQ(backgrounds.size(), std::size(cases));

  // Standard is the variant that follows the asked brightness, so it needs one check for each.
  EXPECT_EQ(VariantThemes::themeFor(FwBrightness::light, V::standard), FwTheme::defaultLight());
  EXPECT_EQ(VariantThemes::themeFor(FwBrightness::dark, V::standard), FwTheme::defaultDark());
  // Comparing whole themes also covers the colours the table leaves out. The accent comes first,
  // the background second and the text last, so swapping two arguments of the constructor call
  // shows up here.
  EXPECT_EQ(VariantThemes::themeFor(FwBrightness::light, V::ocean),
            FwTheme::light(FwColor::rgb(0x1D6FB8), FwColor::rgb(0xF6FAFD), FwColor::rgb(0x2C4A63),
                           FwColor::rgb(0x1D6FB8), FwColor::rgb(0xEEF5FA), FwColor::rgb(0xE2EDF5),
                           FwColor::rgb(0x13293D)));
  // Light is asked on purpose: the result must still come from the dark constructor, which takes
  // eight colours where the light one takes seven.
  EXPECT_EQ(VariantThemes::themeFor(FwBrightness::light, V::midnight),
            FwTheme::dark(FwColor::rgb(0x6FA8E8), FwColor::rgb(0x0A1220), FwColor::rgb(0xB7C7DD),
                          FwColor::rgb(0x0A1220), FwColor::rgb(0x6FA8E8), FwColor::rgb(0x101A2B),
                          FwColor::rgb(0x16233A), FwColor::rgb(0xD6E1F0)));
}

// The ends of both lists are pinned because their order is the order of the swatches. Standard
// stands in both lists, so the chooser for either brightness can offer it.
TEST(VariantThemes, EachChooserOffersElevenVariantsStandardFirst) {
  const auto& light = VariantThemes::lightList();
  const auto& dark = VariantThemes::darkList();
  EXPECT_EQ(light.front(), V::standard);
  EXPECT_EQ(light[1], V::ocean);
  EXPECT_EQ(light.back(), V::mist);
  EXPECT_EQ(dark.front(), V::standard);
  EXPECT_EQ(dark[1], V::midnight);
  EXPECT_EQ(dark.back(), V::moss);
  // The set counts standard once although both lists hold it: 11 + 11 - 1 = 21. Matching the count
  // of variants shows that no variant is missing from both lists.
  std::set<V> all(light.begin(), light.end());
  all.insert(dark.begin(), dark.end());
  EXPECT_EQ(all.size(), std::size_t(kits::kFwThemeVariantCount));
}

// Each pass starts with a variant other than standard selected, ocean for light and abyss for
// dark, so a chooser that ignored its starting value would fail.
TEST(VariantChooser, ElevenSwatchesPerBrightnessEachCallingBackWithItsVariant) {
  for (const auto& th : kits::gallery::bothThemes()) {
    SCOPED_TRACE(th.name);
    QWidget window;
    kits::gallery::prepareWindow(window, th, {600, 360});
    LocalizationScope::install(&window, Locale{"en"});
    std::vector<V> chosen;
    auto* chooser = new VariantChooser(th.brightness, th.brightness == FwBrightness::dark ? V::abyss : V::ocean,
                                       [&](V variant) { chosen.push_back(variant); }, &window);
    chooser->setGeometry(16, 16, 568, 328);
    window.show();
    // Positions and sizes are read below, so the window must be shown and its layout settled
    // first.
    kits::gallery::settle();

    const auto swatches = chooser->findChildren<VariantSwatch*>();
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(swatches.size(), 11);
    const QString prefix = QStringLiteral("variant-%1-").arg(th.name);
    EXPECT_EQ(swatches[0]->objectName(), prefix + "standard");
    EXPECT_EQ(swatches[1]->objectName(), prefix + (th.brightness == FwBrightness::dark ? "midnight" : "ocean"));
    for (auto* swatch : swatches) {
      EXPECT_EQ(swatch->width(), int(VariantSwatch::kWidth));
      // In the light pass the second swatch is ocean and must be the selected one; no other light
      // swatch is abyss, so the rest must be unselected. In the dark pass the second is midnight
      // and must be unselected, while abyss further on is selected.
      EXPECT_EQ(swatch->states().selected, swatch == swatches[1] ? th.brightness == FwBrightness::light
                                                                 : swatch->variant() == V::abyss);
    }
    // Wrapped rows, 8 apart both ways.
    EXPECT_EQ(swatches[1]->x() - swatches[0]->geometry().right() - 1, VariantChooser::kSpacing);
    // The first swatch lower than the first one begins the second row. The search relies on the
    // children coming in the order they are laid out.
    const auto below = std::find_if(swatches.begin(), swatches.end(), [&](auto* s) { return s->y() > swatches[0]->y(); });
    ASSERT_NE(below, swatches.end());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A swatch with its
    // last row at 99 and the next one starting at 108 are 108 - 99 - 1 = 8 apart.
    EXPECT_EQ((*below)->y() - swatches[0]->geometry().bottom() - 1, VariantChooser::kSpacing);

    // Clicked in reverse order, so the recorded list shows that each swatch reports its own
    // variant and that the calls come in the order of the clicks.
    QTest::mouseClick(swatches[1], Qt::LeftButton);
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_EQ(chosen, (std::vector<V>{swatches[1]->variant(), V::standard}));
    ASSERT_TRUE(window.grab().save(kits::gallery::outDir() + QStringLiteral("/variant-chooser-%1.png").arg(th.name)));
  }
}

}  // namespace
}  // namespace vellumo
