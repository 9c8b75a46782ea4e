#include "editor/ui/static_text_cache.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPen>
#include <QTransform>

namespace vellumo {
namespace {

// The font without its lines, which are drawn apart (a prepared text would
// end them at its last glyph's box, not at its advance).
QFont plainFont(QFont font) {
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace

const StaticTextCache::Entry& StaticTextCache::entryFor(const QFont& font, const QString& text, qreal width) {
  QString key = font.key();
  key += QChar(u'\n');
  key += QString::number(width, 'g', 10);
  key += QChar(u'\n');
  key += text;
  if (const auto known = entries_.constFind(key); known != entries_.constEnd()) return known.value();
  const QFontMetricsF metrics(font);
  Entry entry;
  entry.elided = metrics.elidedText(text, Qt::ElideRight, width);
  entry.ascent = metrics.ascent();
  entry.advance = metrics.horizontalAdvance(entry.elided);
  entry.text.setText(entry.elided);
  // A title is never markup.
  entry.text.setTextFormat(Qt::PlainText);
  entry.text.prepare(QTransform(), plainFont(font));
  return entries_.insert(key, std::move(entry)).value();
}

void StaticTextCache::draw(QPainter& painter, const QPointF& baseline, const QFont& font, const QString& text,
                           qreal width) {
  const Entry& entry = entryFor(font, text, width);
  const QTransform world = painter.worldTransform();
  if (world.type() > QTransform::TxTranslate) {
    painter.setFont(font);
    painter.drawText(baseline, entry.elided);
    return;
  }
  // A prepared text is shaped again whenever the painter's matrix differs
  // from the last one it was drawn with, and the scroll position is part of
  // that matrix: the text is placed in the device's coordinates instead.
  painter.setWorldTransform(QTransform());
  painter.setFont(plainFont(font));
  painter.drawStaticText(world.map(baseline) - QPointF(0, entry.ascent), entry.text);
  painter.setWorldTransform(world);
  drawDecorations(painter, baseline, font, entry.advance);
}

void StaticTextCache::drawDecorations(QPainter& painter, const QPointF& baseline, const QFont& font, qreal advance) {
  if (!font.underline() && !font.strikeOut()) return;
  // The lines drawn text has: from the whole pixel at its start to the one
  // at its advance, as thick as the font says, the underline a whole pixel
  // below the baseline but inside the descent.
  const QFontMetricsF metrics(font);
  const QPen old = painter.pen();
  QPen pen = old;
  pen.setStyle(Qt::SolidLine);
  pen.setWidthF(metrics.lineWidth());
  pen.setCapStyle(Qt::FlatCap);
  if (!painter.testRenderHint(QPainter::Antialiasing)) pen.setWidthF(std::max<qreal>(std::round(metrics.lineWidth()), 1));
  painter.setPen(pen);
  const QLineF line(std::floor(baseline.x()), baseline.y(), std::floor(baseline.x() + advance), baseline.y());
  if (font.underline()) {
    const qreal half = pen.widthF() / 2;
    const qreal offset = metrics.underlinePos();
    qreal below = std::ceil(offset) + half;
    if (offset <= metrics.descent()) below = std::min(below, metrics.descent() - half);
    painter.drawLine(line.translated(0, below));
  }
  if (font.strikeOut()) painter.drawLine(line.translated(0, -metrics.ascent() / 3));
  painter.setPen(old);
}

}  // namespace vellumo
