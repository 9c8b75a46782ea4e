// Renders every icon and the text presets in both default themes to a PNG
// (in the test's working folder, or VELLUMO_GALLERY_OUT) for a visual check,
// and checks the sheet is drawn in each theme's colours.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/tessary/ty_text.h"

using namespace vellumo::kits;

namespace {

// Draws one sheet per theme as a grid of icons, a grid of small icons and a column of text lines,
// then joins both sheets side by side and saves them. The pixel check reads the two sheets in
// memory, not the saved file. It finds each cell with the same margin, column and cell arithmetic
// as the drawing, so the two must change together.
constexpr int kColumns = 24;
constexpr int kCell = 40;
constexpr int kIcon = 24;
constexpr int kSmall = 16;
constexpr int kSmallCell = 22;

QImage sheet(FwBrightness brightness, const FwTheme& theme) {
  QObject context;
  AppTheme::provide(&context, AppTheme::data(brightness, theme));
  FwConfig::provide(&context, FwConfig::appRoot(FwFontFamily::notoSans));
  // Rounds up so that a partly filled last row gets its height: 25 icons in 24 columns give (25 +
  // 23) / 24 = 2 rows.
  const int rows = (FwIconSet::kCount + kColumns - 1) / kColumns;
  const int smallTop = rows * kCell + 16;
  const int textTop = smallTop + rows * kSmallCell + 16;
  QImage image(kColumns * kCell + 16, textTop + 300, QImage::Format_ARGB32);
  image.fill(theme.background.toQColor());
  QPainter p(&image);
  int i = 0;
  for (FwIcons icon : FwIconSet::all()) {
    FwIconPicture pic = FwIconPicture::picture(&context, icon);
    // The icon is centred across its cell and sits 4 below the cell's top. For i = 24, column 0 of
    // row 1, that gives x = 8 + 0 + 8 = 16 and y = 8 + 40 + 4 = 52.
    const QRectF box(8 + (i % kColumns) * kCell + (kCell - kIcon) / 2.0, 8 + (i / kColumns) * kCell + 4, kIcon, kIcon);
    pic.paint(p, box, kIcon);
    // The same icon at 16 points: the small drawing under adaptive icons.
    const QRectF small(8 + (i % kColumns) * kCell + (kCell - kSmall) / 2.0, smallTop + (i / kColumns) * kSmallCell, kSmall, kSmall);
    pic.paint(p, small, kSmall);
    ++i;
  }
  int y = textTop;
  // `y` is captured by reference, so each call starts below the last one. Text is drawn from its
  // baseline, hence the added size; at size 14 the next line starts int(22.4) = 22 lower.
  auto line = [&](const FwTextStyle& s, const QString& label) {
    p.setFont(s.font());
    p.setPen(s.color.toQColor());
    p.drawText(QPointF(8, y + s.size), label + QStringLiteral(" — The quick brown fox ") + s.family);
    y += int(s.size * 1.6);
  };
  line(FwText::headline(&context), "FwText.headline");
  line(FwText::title(&context), "FwText.title");
  line(FwText::titleSecondary(&context), "FwText.titleSecondary");
  line(FwText::body(&context), "FwText.body");
  line(FwText::caption(&context), "FwText.caption");
  line(TyText::display(&context), "TyText.display");
  line(TyText::heading(&context), "TyText.heading");
  line(TyText::label(&context), "TyText.label");
  line(TyText::style(&context, 14, std::nullopt, 400).withColor(theme.text), "IBM Plex / Manrope below");
  // Providing again on the same context replaces the font choice for the styles read after it, so
  // the order of these calls decides which family each line shows.
  FwConfig::provide(&context, FwConfig::appRoot(FwFontFamily::ibmPlexSans));
  line(TyText::bodyStrong(&context), "TyText.bodyStrong");
  FwConfig::provide(&context, FwConfig::appRoot(FwFontFamily::manrope));
  line(TyText::body(&context), "TyText.body");
  return image;
}

TEST(KitGallery, RendersEveryIconAndTheTextStylesInBothThemes) {
  const QImage light = sheet(FwBrightness::light, FwTheme::defaultLight());
  const QImage dark = sheet(FwBrightness::dark, FwTheme::defaultDark());
  QImage both(light.width() * 2, light.height(), QImage::Format_ARGB32);
  QPainter p(&both);
  p.drawImage(0, 0, light);
  p.drawImage(light.width(), 0, dark);
  // Painting must end before the image is saved, as the painter would otherwise stay active on it
  // until the test returns.
  p.end();
  const QString out = qEnvironmentVariable("VELLUMO_GALLERY_OUT", QStringLiteral("kit_gallery.png"));
  ASSERT_TRUE(both.save(out));

  // Every cell holds ink of the theme's icon colour.
  for (const auto& [image, icon] : {std::pair{light, FwTheme::defaultLight().icon}, std::pair{dark, FwTheme::defaultDark().icon}}) {
    for (int i = 0; i < FwIconSet::kCount; ++i) {
      const int x0 = 8 + (i % kColumns) * kCell, y0 = 8 + (i / kColumns) * kCell;
      bool inked = false;
      for (int y = y0; y < y0 + kCell && !inked; ++y)
        for (int x = x0; x < x0 + kCell && !inked; ++x) inked = QColor(image.pixel(x, y)).rgb() == icon.toQColor().rgb();
      EXPECT_TRUE(inked) << FwIconSet::name(FwIconSet::all()[i]).toStdString();
    }
  }
}

}  // namespace
