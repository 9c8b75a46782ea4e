/*
 * Paints an attachment's picture out of a cache that all pictures share, and fills that cache on
 * demand. A paint that misses starts a decode on a small worker pool; the result goes into the
 * cache and a repaint is requested, which then finds it. Entries are keyed by source path and
 * window width in device pixels, so a resized window leads to a new decode, and an evicted image
 * is decoded again when next painted. Once a failure is recorded, painting stops before any decode
 * can start.
 */
#include "attachments/ui/attachment_picture.h"

#include <QCache>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <cmath>
#include <utility>

#include "attachments/image_files.h"
#include "kits/fenwyk/ui/fw_image_gallery.h"
#include "platform/cross_thread_call.h"

namespace vellumo {
namespace {

// The limit comes to 163840 units, so every insert must give its cost in the same unit, as costOf
// does.
QCache<QString, QImage>& pictureCache() {
  static QCache<QString, QImage> cache(int(AttachmentPicture::kCacheBytes >> 10));  // costs in KiB
  return cache;
}

// Pictures decode a few at a time, beside the other workers of the program.
QThreadPool& decodePool() {
  // Never deleted, because the destructor of a QThreadPool waits for running work and would hold
  // up program exit.
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool();
    made->setMaxThreadCount(2);
    return made;
  }();
  return *pool;
}

// At least 1, so tiny images still count: 400 bytes would otherwise cost 0.
int costOf(const QImage& image) { return std::max(1, int(image.sizeInBytes() >> 10)); }

}  // namespace

AttachmentPicture::AttachmentPicture(std::filesystem::path source, std::filesystem::path full,
                                     std::optional<QSize> pixelSize, QString label, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), full_(std::move(full)), pixelSize_(pixelSize) {
  // Known from the row: never decoded at all.
  tooLarge_ = pixelSize_ && ImageFiles::claimsTooMany(*pixelSize_);
  // Stops paintEvent from decoding. No callback runs on this path, so an owner has to ask
  // claimsTooMany() after construction.
  failed_ = tooLarge_;
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

qint64 AttachmentPicture::cachedBytes() { return qint64(pictureCache().totalCost()) << 10; }

int AttachmentPicture::decodeWidth() const {
  const QWidget* top = window();
  return std::max(1, int(std::lround(top->width() * devicePixelRatioF())));
}

QString AttachmentPicture::cacheKey(int width) const {
  return QString::fromStdString(source_.string()) + QLatin1Char('@') + QString::number(width);
}

bool AttachmentPicture::isDecoded() const { return pictureCache().contains(cacheKey(decodeWidth())); }

// In logical pixels: the decoded picture's size once known, else the
// stored one.
QSizeF AttachmentPicture::naturalSize() const {
  QSizeF size = pixelSize_.value_or(QSize(4, 3));
  // The entry may have been evicted, and then the stored size serves again. An image 1800 pixels
  // wide at ratio 1.5 gives 1200 logical pixels.
  if (const QImage* image = decodedWidth_ > 0 ? pictureCache().object(cacheKey(decodedWidth_)) : nullptr) {
    size = image->size();
  }
  return size / devicePixelRatioF();
}

int AttachmentPicture::heightForWidth(int width) const {
  const QSizeF size = naturalSize();
  if (size.isEmpty()) return 120;
  // Never enlarged: a 400 by 300 picture offered 800 stays 300 high, and offered 200 becomes 150
  // high.
  const double fitted = std::min(double(width), size.width());
  return std::max(1, int(std::lround(fitted * size.height() / size.width())));
}

QRectF AttachmentPicture::pictureRect() const {
  const QSizeF natural = naturalSize();
  if (natural.isEmpty()) return {};
  // scaled() also enlarges, so a picture that already fits both ways gets its natural size back
  // below.
  QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
  if (natural.width() <= width() && natural.height() <= height()) fitted = natural;
  return {QPointF(0, 0), fitted};
}

QSize AttachmentPicture::sizeHint() const {
  const int width = std::min(760, pixelSize_ ? pixelSize_->width() : 760);
  return {width, heightForWidth(width)};
}

void AttachmentPicture::paintEvent(QPaintEvent*) {
  if (failed_) return;
  const int width = decodeWidth();
  const QImage* image = pictureCache().object(cacheKey(width));
  if (image == nullptr) {
    // One decode at a time. If the window's width changes meanwhile, the repaint after the decode
    // misses and starts the next.
    if (!decoding_) scope_.start(decode(width), "attachments");
    return;
  }
  decodedWidth_ = width;  // another picture of the same file may have decoded it
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF target = pictureRect();
  QPainterPath clip;
  clip.addRoundedRect(target, kCornerRadius, kCornerRadius);
  painter.setClipPath(clip);
  painter.drawImage(target, *image);
}

QCoro::Task<void> AttachmentPicture::decode(int width) {
  decoding_ = true;
  auto [image, tooLarge] = co_await scope_.await([&] {
    // Path and width are copied, so the worker never reads the widget's members.
    return runOn(decodePool(), [source = source_, width] {
      QImage decoded = ImageFiles::decodeAtMostWide(source, width);
      // The header is read only after a failed decode, to tell too large from unreadable.
      const std::optional<QSize> claimed = decoded.isNull() ? ImageFiles::sizeOf(source) : std::nullopt;
      return std::make_pair(std::move(decoded), claimed && ImageFiles::claimsTooMany(*claimed));
    });
  });
  decoding_ = false;
  if (tooLarge) {
    failed_ = true;
    tooLarge_ = true;
  } else if (image.isNull()) {
    failed_ = true;
  } else {
    image.setDevicePixelRatio(1.0);
    // Taken before the move below, which would leave nothing to measure.
    const int cost = costOf(image);
    pictureCache().insert(cacheKey(width), new QImage(std::move(image)), cost);
    decodedWidth_ = width;
  }
  updateGeometry();
  update();
  // The flags are set by now, so a handler that asks for them sees the outcome.
  if (tooLarge_) {
    if (onTooLarge_) onTooLarge_();
  } else if (failed_ && onFailed_) {
    onFailed_();
  }
}

void AttachmentPicture::openViewer() {
  kits::FwImageGallery::show(this, {kits::FwImageSource::fromPath(QString::fromStdString(full_.string()))}, 0);
}

void AttachmentPicture::mouseReleaseEvent(QMouseEvent* event) {
  // Beside a narrow picture the slot is the page's: only the picture opens.
  if (event->button() == Qt::LeftButton && pictureRect().contains(event->position())) openViewer();
}

}  // namespace vellumo
