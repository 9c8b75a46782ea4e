#include "shell/inspector/ui/fitted_label.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QResizeEvent>

namespace vellumo {
namespace {

QFont sized(const QFont& natural, double share) {
  QFont font = natural;
  if (natural.pixelSize() > 0) {
    font.setPixelSize(std::max(1, int(natural.pixelSize() * share)));
  } else {
    font.setPointSizeF(natural.pointSizeF() * share);
  }
  return font;
}

}  // namespace

FittedLabel::FittedLabel(const QString& text, const QFont& font, QWidget* parent)
    : QLabel(text, parent), natural_(font) {
  setTextFormat(Qt::PlainText);
  setFont(natural_);
  // Its width comes from the column, never from the text.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setMinimumWidth(0);
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void FittedLabel::fit() {
  const int room = contentsRect().width();
  if (room <= 0) return;
  // Glyph widths do not shrink in proportion to the size, so the share
  // steps down until the text fits.
  QFont fitted = natural_;
  for (double share = 1.0; share >= kSmallestShare; share -= 0.02) {
    fitted = sized(natural_, share);
    if (QFontMetricsF(fitted).horizontalAdvance(text()) <= room) break;
  }
  if (fitted != font()) setFont(fitted);
}

}  // namespace vellumo
