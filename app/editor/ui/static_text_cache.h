// StaticTextCache: short one-line texts the page draws over and over (the
// titles of mention chips and page-link rows), shaped once and kept by
// font, width and text, so that a frame only places their glyphs.
//
// A text wider than its width is elided at its end, as drawn text is. The
// cache holds the texts of one look: whoever changes fonts or titles clears
// it.
#pragma once

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QString>

namespace vellumo {

class StaticTextCache {
 public:
  // Draws `text` in `font` and the painter's pen, the left end of its
  // baseline at `baseline`, elided to `width`.
  void draw(QPainter& painter, const QPointF& baseline, const QFont& font, const QString& text, qreal width);
  void clear() { entries_.clear(); }
  qsizetype size() const { return entries_.size(); }

 private:
  struct Entry {
    QStaticText text;
    QString elided;
    qreal ascent = 0;
    qreal advance = 0;
  };
  static void drawDecorations(QPainter& painter, const QPointF& baseline, const QFont& font, qreal advance);
  const Entry& entryFor(const QFont& font, const QString& text, qreal width);

  QHash<QString, Entry> entries_;
};

}  // namespace vellumo
