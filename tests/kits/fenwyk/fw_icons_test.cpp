// The icon set: names, files, bundled drawings, the 16-point rule, tinting.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <cmath>
#include <set>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/ui/fw_icon.h"

using namespace vellumo::kits;

namespace {

// Checks the icon set from its tables up to the pixels. The table tests compare FwIconSet with
// itself, with the bundled files and with the rows sourceTable reads from sources.tsv. The picture
// tests follow FwIconPicture as it picks a drawing by size, tints it and renders it, and the memo
// test holds FwIconMemo to the same output. The widget tests put an FwIcon under a window that
// provides an AppTheme, so the colour arrives through the parent chain. Drawn images are judged
// with inkOf, which reduces them to one colour and a pixel count.
struct SourceRow {
  QString name, file, source;
};

std::vector<SourceRow> sourceTable() {
  QFile f(QStringLiteral(VELLUMO_KIT_SOURCE_DIR "/assets/icons/sources.tsv"));
  // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
  // returns rows. If the file does not open, the table comes back empty and the row count check in
  // the caller stops that test.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "sources.tsv";
  std::vector<SourceRow> rows;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith('#') || line.isEmpty()) continue;
    const QStringList cols = line.split('\t');
    // value() gives an empty string for a missing column, so a short row fails as a mismatch in
    // the caller instead of reading out of range.
    rows.push_back({cols.value(0), cols.value(1), cols.value(2)});
  }
  return rows;
}

TEST(FwIcons, EveryValueHasItsNameAndAnExistingDrawing) {
  const auto all = FwIconSet::all();
  // The count is pinned here and again for the rows of sources.tsv, so a new icon needs both
  // numbers and a row in the table changed together.
  ASSERT_EQ(all.size(), 412u);
  std::set<QString> names;
  for (FwIcons icon : all) {
    const QString name = FwIconSet::name(icon);
    // The insert reports false for a name already seen. Two values sharing a name could not both
    // survive the round trip through fromName.
    EXPECT_TRUE(names.insert(name).second) << name.toStdString();
    EXPECT_EQ(FwIconSet::fromName(name), icon);
    const QString path = FwIconSet::resourcePath("assets/icons/" + FwIconSet::file(icon));
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  }
  EXPECT_EQ(FwIconSet::fromName("notAnIcon"), std::nullopt);
  EXPECT_EQ(FwIconSet::textForm(FwIcons::close), "FwIcons.close");
  // The names stored in user data, spelt as they are.
  for (const char* n : {"flechette", "elpasedTime", "searchClose", "template", "aIsForAutomatic", "zeroOneZeroOne"})
    EXPECT_TRUE(FwIconSet::fromName(n).has_value()) << n;
}

TEST(FwIcons, TheMappingTableAgreesWithTheFileRule) {
  const auto rows = sourceTable();
  ASSERT_EQ(rows.size(), 412u);
  // Rows and values are paired by index, so sources.tsv must list the icons in declaration order.
  // Comment and blank lines do not shift the index, as sourceTable drops them first.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FwIcons icon = FwIconSet::all()[i];
    EXPECT_EQ(rows[i].name, FwIconSet::name(icon)) << "declaration order at " << i;
    EXPECT_EQ(rows[i].file, FwIconSet::file(icon)) << rows[i].name.toStdString();
  }
}

TEST(FwIcons, FileNamesFollowTheRuleAndItsExceptions) {
  struct Case { FwIcons icon; const char* file; };
  // Digits normally become a group of their own, so aspectRatio169 gives aspect_ratio_169. The
  // exceptions include forward10 and replay10, which keep the digits attached, and calendarDate,
  // whose file has an extra history_ in front.
  const Case cases[] = {
      {FwIcons::calendarSchedule31, "calendar_schedule_31.svg"}, {FwIcons::aIsForAutomatic, "a_is_for_automatic.svg"},
      {FwIcons::aspectRatio169, "aspect_ratio_169.svg"},          {FwIcons::settings2, "settings_2.svg"},
      {FwIcons::forward10, "forward10.svg"},                      {FwIcons::replay10, "replay10.svg"},
      {FwIcons::calendarDate, "history_calendar_date.svg"},       {FwIcons::calendarReturn, "history_calendar_return.svg"},
      {FwIcons::elpasedTime, "elapsed_time.svg"},                 {FwIcons::searchClose, "seach_close.svg"},
      {FwIcons::close, "close.svg"},                              {FwIcons::template_, "template.svg"},
  };
  for (const auto& c : cases) EXPECT_EQ(FwIconSet::file(c.icon), c.file);
}

TEST(FwIcons, SmallDrawingAtSixteenPointsAndBelow) {
  ASSERT_TRUE(FwIconSet::hasSmallDrawing(FwIcons::close));
  EXPECT_FALSE(FwIconSet::hasSmallDrawing(FwIcons::heartFilled));
  EXPECT_EQ(FwIconSet::assetPath(FwIcons::close, 16), "assets/icons16/close.svg");
  EXPECT_EQ(FwIconSet::assetPath(FwIcons::close, 16.5), "assets/icons/close.svg");
  // NaN compares false with any number, so a size that is not a number must end at the regular
  // drawing, just as 16.5 does.
  EXPECT_EQ(FwIconSet::assetPath(FwIcons::close, std::nan("")), "assets/icons/close.svg");

  FwIconPicture p{FwIcons::close};
  // The small drawing needs three things together: this flag, a size of at most 16, and an icon
  // that has one. The steps below take them away in turn.
  p.adaptiveIcons = true;
  EXPECT_EQ(p.assetPath(16), "assets/icons16/close.svg");
  EXPECT_EQ(p.assetPath(16.5), "assets/icons/close.svg");
  EXPECT_EQ(p.assetPath(), "assets/icons/close.svg");  // no size known
  p.width = 12;
  p.height = 20;
  EXPECT_EQ(p.assetPath(), "assets/icons/close.svg");  // the larger side decides
  // With the height gone, the width of 12 is the one size left, and 12 is within the limit, so the
  // small drawing returns.
  p.height = std::nullopt;
  EXPECT_EQ(p.assetPath(), "assets/icons16/close.svg");
  p.adaptiveIcons = false;
  EXPECT_EQ(p.assetPath(8), "assets/icons/close.svg");
  // heartFilled has no small drawing, so even size 12 with the flag on must fall back to the
  // regular file.
  FwIconPicture filled{FwIcons::heartFilled};
  filled.adaptiveIcons = true;
  EXPECT_EQ(filled.assetPath(12), "assets/icons/heart_filled.svg");
}

TEST(FwIcons, ByAssetMapsBothDrawingsAndLaterValuesWinSharedFiles) {
  const auto& map = FwIconSet::byAsset();
  EXPECT_EQ(map.value("assets/icons/close.svg"), FwIcons::close);
  // Both folders lead back to the same value, so a stored path resolves whichever size it was
  // taken from.
  EXPECT_EQ(map.value("assets/icons16/close.svg"), FwIcons::close);
  // flechette is declared after dart and draws with its file.
  EXPECT_EQ(FwIconSet::file(FwIcons::flechette), FwIconSet::file(FwIcons::dart));
  // Two values claim dart.svg and the map holds one of them. The later declaration wins, so
  // swapping the two in the enum would change what this path resolves to.
  EXPECT_EQ(map.value("assets/icons/dart.svg"), FwIcons::flechette);
}

// The darkest pixel's colour and how many pixels are painted at all.
struct Ink {
  // Stays an invalid QColor when nothing is painted.
  QColor color;
  int painted = 0;
};
Ink inkOf(const QImage& image) {
  Ink ink;
  int bestAlpha = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++ink.painted;
      // Takes the most opaque pixel, since antialiased edges carry partial alpha and are poor
      // evidence of the tint. The strict comparison keeps the first of equals in row order: alphas
      // 90, 255, 255 give the second pixel.
      if (c.alpha() > bestAlpha) bestAlpha = c.alpha(), ink.color = c;
    }
  return ink;
}

TEST(FwIcon, CloseAtSixteenPointsInTheDarkDefaultIsTintedWithTheIconColour) {
  QWidget window;
  AppTheme::provide(&window, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  auto* icon = new FwIcon(FwIcons::close, 16, &window);
  EXPECT_EQ(icon->size(), QSize(16, 16));
  QImage shot(16, 16, QImage::Format_ARGB32);
  shot.fill(Qt::transparent);
  // DrawChildren without DrawWindowBackground leaves the widget's background out, so the pixels
  // counted below come from the drawing alone.
  icon->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  const Ink ink = inkOf(shot);
  EXPECT_GT(ink.painted, 20);
  EXPECT_EQ(ink.color.alpha(), 255);
  // QColor::rgb() sets the top byte to 0xFF, so the mask removes it before the comparison with a
  // plain RGB number.
  EXPECT_EQ(ink.color.rgb() & 0xFFFFFF, 0xCDCDCDu);
  // The middle of an X is drawn; a corner of the box stays empty.
  EXPECT_GT(shot.pixelColor(8, 8).alpha(), 128);
  EXPECT_EQ(shot.pixelColor(0, 15).alpha(), 0);
}

TEST(FwIcon, DefaultColourFollowsTheThemeAndAnExplicitColourWins) {
  QWidget window;
  auto* icon = new FwIcon(FwIcons::plus, 24, &window);
  // No theme has been provided yet, so this is the fallback colour. The theme arrives after the
  // icon was built, which shows that an existing icon follows it.
  EXPECT_EQ(icon->picture().color.toHex(), "#323232");
  AppTheme::provide(&window, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  EXPECT_EQ(icon->picture().color.toHex(), "#CDCDCD");
  icon->setColor(FwColor::rgb(0xFF0000));
  const QImage img = icon->picture().render(QSize(24, 24), 24);
  EXPECT_EQ(inkOf(img).color.rgb() & 0xFFFFFF, 0xFF0000u);
}

TEST(FwIconPicture, VectorAndRasterDrawTheSameShape) {
  FwIconPicture p{FwIcons::search};
  p.color = FwColor::rgb(0x00FF00);
  p.rendering = FwIconRendering::vector;
  const QImage vector = p.render(QSize(32, 32), 32);
  p.rendering = FwIconRendering::raster;
  const QImage raster = p.render(QSize(32, 32), 32);
  // QImage compares pixel by pixel, so the two ways of rendering must agree exactly, edges
  // included.
  EXPECT_EQ(vector, raster);
  EXPECT_EQ(p.render(QSize(32, 32), 32), raster);  // served from the cache
  // Recolouring yields a separate picture that keeps the icon and takes the new colour, so p can
  // go on being used as it was.
  const FwIconPicture other = FwIconPicture::recolor(FwColor::rgb(0x0000FF), p, true, FwIconRendering::vector);
  EXPECT_EQ(other.icon, FwIcons::search);
  EXPECT_EQ(inkOf(other.render(QSize(32, 32), 32)).color.rgb() & 0xFFFFFF, 0x0000FFu);
}

// A memo draws exactly what its picture draws, also after each change of
// what the image depends on; a stale image would show the previous icon,
// colour or size.
TEST(FwIconMemo, DrawsWhatThePictureDrawsAfterEveryChange) {
  struct Step {
    const char* what;
    FwIcons icon;
    std::uint32_t rgb;
    double box;
    qreal ratio;
  };
  // The steps build on one another: most change a single input, so a failure names the input the
  // memo ignored. The last one changes icon, colour, box and ratio at once.
  const Step steps[] = {
      {"first drawing", FwIcons::search, 0x00FF00, 16, 1},
      {"the same again", FwIcons::search, 0x00FF00, 16, 1},
      {"another colour", FwIcons::search, 0xFF0000, 16, 1},
      {"another icon", FwIcons::plus, 0xFF0000, 16, 1},
      {"a larger box", FwIcons::plus, 0xFF0000, 24, 1},
      {"a denser screen", FwIcons::plus, 0xFF0000, 24, 2},
      {"back to the first", FwIcons::search, 0x00FF00, 16, 1},
  };
  const auto canvas = [](qreal ratio) {
    // The image holds 32 times the ratio in pixels, 64 by 64 at ratio 2, while painter coordinates
    // still run to 32. The same box therefore fits at both densities.
    QImage image(QSize(32, 32) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
  };
  for (FwIconRendering rendering : {FwIconRendering::vector, FwIconRendering::raster}) {
    // One memo lives through all the steps, as a fresh one would have nothing stale to show. Each
    // rendering mode starts with an empty one.
    FwIconMemo memo;
    for (const Step& step : steps) {
      FwIconPicture picture{step.icon};
      picture.color = FwColor::rgb(step.rgb);
      picture.rendering = rendering;
      const QRectF box(4, 4, step.box, step.box);
      QImage expected = canvas(step.ratio);
      QImage drawn = canvas(step.ratio);
      {
        // The inner block ends the painter before the image is compared.
        QPainter p(&expected);
        picture.paint(p, box, step.box);
      }
      {
        QPainter p(&drawn);
        memo.paint(p, picture, box, step.box);
      }
      EXPECT_EQ(drawn, expected) << step.what;
      // Guards against both images being wrong alike, for example both empty.
      EXPECT_EQ(inkOf(drawn).color.rgb() & 0xFFFFFF, step.rgb) << step.what;
    }
  }
}

TEST(FwIconPicture, FitsWideDrawingsInsideTheBoxCentred) {
  FwIconPicture p{FwIcons::minus};
  p.color = FwColor::rgb(0xFFFFFF);
  // The 48 by 24 box leaves room for a 24 by 24 square centred at x 12 to 36, so columns 5 and 42
  // fall in the empty bands and (24, 12) is the middle of the stroke.
  const QImage img = p.render(QSize(48, 24), 48);
  // A square drawing in a wide box leaves both side bands empty.
  for (int y = 0; y < 24; ++y) {
    EXPECT_EQ(img.pixelColor(5, y).alpha(), 0);
    EXPECT_EQ(img.pixelColor(42, y).alpha(), 0);
  }
  EXPECT_GT(img.pixelColor(24, 12).alpha(), 0);
}

}  // namespace
