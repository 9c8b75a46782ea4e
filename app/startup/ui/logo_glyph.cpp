#include "startup/ui/logo_glyph.h"

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include "kits/fenwyk/app_theme.h"

namespace vellumo {

LogoGlyph::LogoGlyph(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("app-logo"));
  kits::KitScope<kits::AppTheme>::watch(this, this, [this](const kits::AppTheme&) { update(); });
}

void LogoGlyph::paintEvent(QPaintEvent*) {
  QSvgRenderer renderer{QString::fromLatin1(kAsset)};
  if (!renderer.isValid()) return;
  const qreal scale = devicePixelRatioF();
  QImage image(size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  {
    QPainter glyph(&image);
    renderer.render(&glyph, QRectF(QPointF(0, 0), QSizeF(size())));
    // The drawing's own colour is replaced by the theme's text colour.
    glyph.setCompositionMode(QPainter::CompositionMode_SourceIn);
    glyph.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), kits::FwTheme::of(this).text.toQColor());
  }
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), image);
}

}  // namespace vellumo
