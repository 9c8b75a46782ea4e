// The picker's colour models against Python's colorsys over a grid of
// colours, the 8-bit rounding, hex text and the hex parser.
#include <gtest/gtest.h>

#include <QtGui/QColor>

#include "kits/fenwyk/fw_hsv_color.h"
#include "kits/fenwyk/hex_color.h"
#include "python_reference.h"

using namespace vellumo::kits;
using vellumo::testing::pythonReference;

namespace {

// Checks the HSV and HSL conversions row by row against a Python reference, then pins rounding,
// hue wrapping, hex text and hex parsing with fixed cases. The packing helper joins three channels
// of 0 to 255 into one colour, so whole 32-bit values can be compared at once. Grid rows test both
// directions, from 8-bit colour to model and back, and the fixed tables hold the edges that a grid
// could miss.
FwColor bytes(int r, int g, int b) { return FwColor::rgb(std::uint32_t(r << 16 | g << 8 | b)); }

TEST(FwColorModels, MatchColorsysOverTheGridWithHalvesRoundedAway) {
  const auto rows = pythonReference(QStringLiteral("colour_models.py"));
  // Stops here when the script yields too few rows, because the loop below would pass without
  // checking anything.
  ASSERT_GT(rows.size(), 20000u) << "python3 reference did not run";
  int checked = 0;
  for (const QStringList& row : rows) {
    // An "rgb" row holds the colour, then hue, saturation and value, then hue, lightness and
    // saturation. The last three follow the order of colorsys, so lightness comes before
    // saturation.
    if (row[0] == u"rgb") {
      const FwColor c = bytes(row[1].toInt(), row[2].toInt(), row[3].toInt());
      const FwHsvColor hsv = FwHsvColor::fromColor(c);
      const FwHslColor hsl = FwHslColor::fromColor(c);
      SCOPED_TRACE(row.join(u' ').toStdString());
      EXPECT_NEAR(hsv.hue, row[4].toDouble(), 1e-9);
      EXPECT_NEAR(hsv.saturation, row[5].toDouble(), 1e-12);
      EXPECT_NEAR(hsv.value, row[6].toDouble(), 1e-12);
      EXPECT_NEAR(hsl.hue, row[7].toDouble(), 1e-9);
      EXPECT_NEAR(hsl.lightness, row[8].toDouble(), 1e-12);
      EXPECT_NEAR(hsl.saturation, row[9].toDouble(), 1e-12);
      // Back to 8 bits, both models give the very colour.
      EXPECT_EQ(hsv.toColor().argb32(), c.argb32());
      EXPECT_EQ(hsl.toColor().argb32(), c.argb32());
    } else {
      const double h = row[1].toDouble(), s = row[2].toDouble(), x = row[3].toDouble();
      // The leading 1 gives an alpha of FF, which is what the packed reference colour has too.
      const FwColor out = row[0] == u"hsv" ? FwHsvColor{1, h, s, x}.toColor() : FwHslColor{1, h, s, x}.toColor();
      EXPECT_EQ(out.argb32(), bytes(row[4].toInt(), row[5].toInt(), row[6].toInt()).argb32())
          << row.join(u' ').toStdString();
    }
    ++checked;
  }
  EXPECT_EQ(checked, int(rows.size()));
}

TEST(FwColorModels, GreysHaveHueZeroAndRoundingGoesHalfAway) {
  // A grey has equal channels and so no hue of its own; the exact comparison pins the 0 that
  // stands in for it.
  for (int v : {0, 1, 128, 254, 255}) {
    EXPECT_EQ(FwHsvColor::fromColor(bytes(v, v, v)).hue, 0);
    EXPECT_EQ(FwHslColor::fromColor(bytes(v, v, v)).hue, 0);
  }
  // 0.5 x 255 = 127.5 goes up to 128; 0.498 x 255 = 126.99 to 127.
  EXPECT_EQ(FwHsvColor({1, 0, 0, 0.5}).toColor().argb32(), 0xFF808080u);
  EXPECT_EQ(FwHsvColor({1, 0, 0, 0.498}).toColor().argb32(), 0xFF7F7F7Fu);
  // A hue of 360 is red again.
  EXPECT_EQ(FwHsvColor({1, 360, 1, 1}).toColor().argb32(), 0xFFFF0000u);
}

TEST(FwColorModels, WholeDegreesWrapAndNeverGoNegative) {
  // Rounding comes before wrapping: 359.5 rounds to 360 and shows as 0, and -0.6 rounds to -1 and
  // shows as 359.
  const struct { double hue; int shown; } cases[] = {
      {0, 0}, {0.4, 0}, {200, 200}, {359.4, 359}, {359.5, 0}, {359.9, 0}, {360, 0}, {-0.6, 359}, {-5, 355}};
  for (const auto& c : cases) EXPECT_EQ(fwWholeDegrees(c.hue), c.shown) << c.hue;
}

TEST(FwColorHex, TextDropsAlphaAndIsUpperCase) {
  EXPECT_EQ(FwColor::fromArgb32(0xFF0000FFu).toHex(), "#0000FF");
  EXPECT_EQ(FwColor::fromArgb32(0x00FFFFFFu).toHex(), "#FFFFFF");
  EXPECT_EQ(FwColor::fromArgb32(0xFF0A0B0Cu).toHex(), "#0A0B0C");
  EXPECT_EQ(FwColor::fromArgb32(0x800a0b0cu).toHex(), "#0A0B0C");
}

TEST(HexColorParse, AcceptsThreeOrSixDigitsOnceTheFirstHashIsRemovedAndNothingElse) {
  // Only the first hash goes, wherever it stands: "ab#cdef" becomes six digits, while "##abc"
  // still holds a hash. "+12345" and "0x1234" are six characters long, so a length check alone
  // would accept them.
  const struct { const char* text; std::optional<std::uint32_t> argb; } cases[] = {
      {"#808080", 0xFF808080u}, {"808080", 0xFF808080u}, {"  #a0B1c2 ", 0xFFA0B1C2u}, {"abc", 0xFFAABBCCu},
      {"#ABC", 0xFFAABBCCu},    {"#000", 0xFF000000u},   {"\t#FfF\n", 0xFFFFFFFFu},
      {"", std::nullopt},       {"#", std::nullopt},      {"#12345", std::nullopt},  {"#1234567", std::nullopt},
      {"##abc", std::nullopt},  {"#abcd", std::nullopt},  {"#ab", std::nullopt},      {"#12345g", std::nullopt},
      {"+12345", std::nullopt}, {"#1 2345", std::nullopt}, {"0x1234", std::nullopt},  {"abc#", 0xFFAABBCCu},
      {"ab#cdef", 0xFFABCDEFu}, {"#12#3456", std::nullopt},
      {"#80FF0000", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = HexColor::tryParse(QString::fromLatin1(c.text));
    ASSERT_EQ(parsed.has_value(), c.argb.has_value()) << c.text;
    if (parsed) { EXPECT_EQ(parsed->argb32(), *c.argb) << c.text; }
  }
}

TEST(HexColorParse, SixDigitFormsAgreeWithQColor) {
  for (const char* text : {"#000000", "#FFFFFF", "#0a0b0c", "#C0FFEE", "#7f7F7f", "#123456"}) {
    const QColor reference = QColor::fromString(QLatin1String(text));
    ASSERT_TRUE(reference.isValid());
    // QColor packs rgba() as alpha, red, green, blue with alpha FF here, the same layout as
    // argb32().
    EXPECT_EQ(HexColor::tryParse(QLatin1String(text))->argb32(), reference.rgba()) << text;
  }
}

}  // namespace
