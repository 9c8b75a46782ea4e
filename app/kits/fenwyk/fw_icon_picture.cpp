/*
 * Turns an icon's SVG into a tinted image and draws it. Painting converts the box to device
 * pixels, chooses the asset path, and then either renders directly or goes through the shared
 * raster cache, depending on the rendering mode. Parsed SVG renderers are kept per path in both
 * modes, so a file is parsed once. The memo sits in front of all this and keeps one control's last
 * image. The renderers and the raster cache are process-wide and have no lock.
 */
#include "kits/fenwyk/fw_icon_picture.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <memory>

#include "log/diagnostic_log.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {
namespace {

// Enough for every icon of a busy window in two colours at two sizes; each
// 16-point image at 2x is 4 KiB, so the cache stays around a few MiB.
constexpr int kRasterCacheImages = 2048;

// An invalid renderer is stored as well, so an unreadable asset is logged once per path and not at
// every paint. Entries are never removed, which keeps the returned pointer usable.
QSvgRenderer* rendererFor(const QString& assetPath) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
  auto it = renderers.find(assetPath);
  if (it == renderers.end()) {
    auto r = std::make_shared<QSvgRenderer>(FwIconSet::resourcePath(assetPath));
    if (!r->isValid()) DiagnosticLog::warn("kits", "icon-asset-unreadable");
    it = renderers.insert(assetPath, r);
  }
  return it->get();
}

struct RasterKey {
  QString path;
  int w, h;
  std::uint32_t argb;
  friend bool operator==(const RasterKey&, const RasterKey&) = default;
};
size_t qHash(const RasterKey& k, size_t seed = 0) { return qHashMulti(seed, k.path, k.w, k.h, k.argb); }

// Images are inserted at the default cost of 1, so the limit counts images and not bytes.
QCache<RasterKey, QImage>& rasterCache() {
  static QCache<RasterKey, QImage> cache(kRasterCacheImages);
  return cache;
}

QImage tinted(const QString& assetPath, QSize pixels, const FwColor& color) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer* svg = rendererFor(assetPath);
  // Leaves before a painter is opened: an empty size makes a null image, which cannot be painted
  // on. An unreadable asset gives a fully transparent image.
  if (!svg->isValid() || pixels.isEmpty()) return image;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Fit: keep the drawing's aspect ratio, centred in the box.
  QSizeF drawing = svg->viewBoxF().size();
  if (drawing.isEmpty()) drawing = QSizeF(1, 1);
  // A 24 x 12 drawing in 32 x 32 pixels becomes 32 x 16, placed 8 pixels down.
  const QSizeF fitted = drawing.scaled(QSizeF(pixels), Qt::KeepAspectRatio);
  const QRectF target(QPointF((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2), fitted);
  svg->render(&p, target);
  // Tint: keep the shape's alpha, replace its colour.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  // Source-in multiplies the fill by the alpha already there, so soft edges stay soft and a
  // translucent colour makes the whole icon fainter.
  p.fillRect(image.rect(), color.toQColor());
  return image;
}

}  // namespace

FwIconPicture FwIconPicture::picture(const QObject* context, FwIcons icon) {
  const FwConfig config = FwConfig::of(context);
  return {icon, std::nullopt, std::nullopt, FwTheme::iconColor(context), config.adaptiveIcons, config.iconRendering};
}

FwIconPicture FwIconPicture::recolor(FwColor color, const FwIconPicture& picture, bool adaptiveIcons,
                                     FwIconRendering rendering) {
  FwIconPicture p = picture;
  p.color = color;
  p.adaptiveIcons = adaptiveIcons;
  p.rendering = rendering;
  return p;
}

std::optional<double> FwIconPicture::choiceSize(std::optional<double> explicitSize) const {
  if (explicitSize) return explicitSize;
  // The larger side decides: 12 x 20 counts as 20 and so gets the regular drawing.
  if (width && height) return std::max(*width, *height);
  if (width) return width;
  return height;
}

QString FwIconPicture::assetPath(std::optional<double> explicitSize) const {
  const QString regular = QStringLiteral("assets/icons/") + FwIconSet::file(icon);
  const auto size = choiceSize(explicitSize);
  if (!adaptiveIcons || !size) return regular;
  // The small drawing is used only if its file exists; otherwise a small size still gets the
  // regular path.
  const auto found = FwIconSet::byAsset().find(regular);
  if (found == FwIconSet::byAsset().end() || !FwIconSet::hasSmallDrawing(*found)) return regular;
  return FwIconSet::assetPath(*found, *size);
}

QImage FwIconPicture::render(QSize pixelSize, std::optional<double> explicitSize) const {
  const QString path = assetPath(explicitSize);
  if (rendering == FwIconRendering::vector) return tinted(path, pixelSize, color);
  // The key holds the chosen path and not the icon, so icons sharing a file share images.
  const RasterKey key{path, pixelSize.width(), pixelSize.height(), color.argb32()};
  if (QImage* hit = rasterCache().object(key)) return *hit;
  QImage image = tinted(path, pixelSize, color);
  // The cache owns the new image and may delete it at a later insertion, so the caller gets its
  // own QImage; the two share pixels until one is changed.
  rasterCache().insert(key, new QImage(image));
  return image;
}

namespace {

qreal pixelRatioOf(const QPainter& painter) { return painter.device() ? painter.device()->devicePixelRatioF() : 1.0; }

QSize pixelsOf(const QRectF& box, qreal ratio) { return (box.size() * ratio).toSize(); }

// Taken by value because setting the ratio changes the image; the copies in the cache and the memo
// must stay as they are.
void drawInto(QPainter& painter, const QRectF& box, QImage image, qreal ratio) {
  image.setDevicePixelRatio(ratio);
  // The image is exactly the box, which clips the drawing to it.
  painter.drawImage(box.topLeft(), image);
}

}  // namespace

void FwIconPicture::paint(QPainter& painter, const QRectF& box, std::optional<double> explicitSize) const {
  const qreal ratio = pixelRatioOf(painter);
  drawInto(painter, box, render(pixelsOf(box, ratio), explicitSize), ratio);
}

void FwIconMemo::paint(QPainter& painter, const FwIconPicture& picture, const QRectF& box,
                       std::optional<double> explicitSize) {
  const qreal ratio = pixelRatioOf(painter);
  Drawn next{picture, pixelsOf(box, ratio), explicitSize};
  // Compares everything the image depends on, pixel size included, so moving the box reuses the
  // image while a change of screen ratio renders again. The first paint has nothing to compare and
  // always renders.
  if (!drawn_ || !(*drawn_ == next)) {
    image_ = picture.render(next.pixels, explicitSize);
    drawn_ = std::move(next);
  }
  drawInto(painter, box, image_, ratio);
}

void FwIconPicture::clearCache() { rasterCache().clear(); }

}  // namespace vellumo::kits
