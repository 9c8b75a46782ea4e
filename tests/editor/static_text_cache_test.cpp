// Titles drawn from the cache of shaped texts look exactly as drawn text.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "editor/ui/static_text_cache.h"

namespace vellumo {
namespace {

struct TitleCase {
  const char* name;
  const char* family;
  int pixels;
  QString text;
  bool underline;
  bool strikeOut;
  qreal width;       // elides below the text's own width
  QPointF scroll;    // the painter's translation, as a scrolled view has it
  QPointF baseline;  // in the painter's coordinates
};

QImage canvas() {
  QImage image(320, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(250, 250, 248));
  return image;
}

void prepare(QPainter& painter, const TitleCase& c) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(c.scroll);
  painter.setPen(QColor(40, 40, 40));
}

QFont fontOf(const TitleCase& c) {
  QFont font(QString::fromLatin1(c.family));
  font.setPixelSize(c.pixels);
  font.setWeight(QFont::Medium);
  font.setUnderline(c.underline);
  font.setStrikeOut(c.strikeOut);
  return font;
}

TEST(StaticTextCacheTest, TitlesLookAsDrawnTextAndAreShapedOnce) {
  const TitleCase cases[] = {
      {"plain", "Noto Sans", 16, QStringLiteral("Mentioned page"), false, false, 300, {0, 0}, {10, 30}},
      {"underlined, scrolled", "Noto Sans", 16, QStringLiteral("Mentioned page"), true, false, 300, {0, -4000},
       {10.5, 4030.25}},
      // Its underline ends at its advance, past the last glyph's box.
      {"underlined, monospaced", "DejaVu Sans Mono", 14, QStringLiteral("Mentioned page"), true, false, 300,
       {0, -50}, {13.4, 80}},
      {"struck, missing page", "Noto Sans", 16, QStringLiteral("Deleted page"), false, true, 300, {3, -917},
       {7.75, 947.5}},
      {"elided", "Noto Sans", 16, QStringLiteral("A title far too long for its chip"), true, false, 90, {0, -120},
       {4, 150}},
      {"markup is text", "Noto Sans", 16, QStringLiteral("<b>Bold</b> &amp; more"), true, false, 300, {0, 0},
       {10, 30}},
  };
  StaticTextCache cache;
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QFont font = fontOf(c);
    QImage drawn = canvas();
    {
      QPainter painter(&drawn);
      prepare(painter, c);
      painter.setFont(font);
      painter.drawText(c.baseline, QFontMetricsF(font).elidedText(c.text, Qt::ElideRight, c.width));
    }
    // The second time from the cache, at another place: the same picture.
    for (const qreal shift : {0.0, 37.0}) {
      QImage cached = canvas();
      {
        QPainter painter(&cached);
        prepare(painter, c);
        painter.translate(0, -shift);
        cache.draw(painter, c.baseline + QPointF(0, shift), font, c.text, c.width);
      }
      EXPECT_EQ(cached, drawn);
    }
  }
  EXPECT_EQ(cache.size(), std::size(cases));
}

}  // namespace
}  // namespace vellumo
