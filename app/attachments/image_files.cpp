/*
 * Reads picture files through QImageReader, with the format taken from the content and vector
 * formats turned away before any pixels are decoded. The pixel count the header claims is tested
 * before a decode, so a huge claim costs little. The thumbnail and the decodability check both go
 * through decodeAtMostWide, each with its own width.
 */
#include "attachments/image_files.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <cmath>

namespace vellumo {
namespace {

QString qPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

bool isVectorFormat(const QByteArray& format) {
  const QByteArray lower = format.toLower();
  return lower == "svg" || lower == "svgz";
}

// A reader that has picked a raster decoder for the file, or false.
bool openRaster(QImageReader& reader) {
  // canRead() is also true for SVG when Qt's SVG plugin is present, so the format is tested as
  // well.
  if (!reader.canRead()) return false;
  return !isVectorFormat(reader.format());
}

// The width the decodability check decodes at: enough to run every row of
// the picture through its decoder, small enough to stay cheap.
constexpr int kCheckWidth = 64;

}  // namespace

std::optional<QSize> ImageFiles::sizeOf(const std::filesystem::path& path) {
  QImageReader reader(qPath(path));
  reader.setDecideFormatFromContent(true);
  if (!openRaster(reader)) return std::nullopt;
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  return size;
}

QImage ImageFiles::decodeAtMostWide(const std::filesystem::path& path, int width) {
  QImageReader reader(qPath(path));
  reader.setDecideFormatFromContent(true);
  if (!openRaster(reader)) return {};
  QSize size = reader.size();
  if (!size.isValid() || size.isEmpty() || width <= 0 || claimsTooMany(size)) return {};
  if (size.width() > width) {
    // 4000 x 3000 at width 1080 gives height 810. 5000 x 2 at width 64 rounds to 0, which max()
    // lifts to 1 so that the size is not empty.
    const int height = std::max(1, int(std::lround(double(size.height()) * width / size.width())));
    size = QSize(width, height);
    reader.setScaledSize(size);
  }
  QImage image = reader.read();
  if (!image.isNull() && image.size() != size) {
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

// Widened before multiplying, since 65536 x 65536 overflows an int. 8192 x 8192 is exactly
// kMaxPixels and passes.
bool ImageFiles::claimsTooMany(QSize size) { return qint64(size.width()) * qint64(size.height()) > kMaxPixels; }

ImageFiles::Decoding ImageFiles::check(const std::filesystem::path& path) {
  QImageReader reader(qPath(path));
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return Decoding::undecodable;
  if (isVectorFormat(reader.format())) return Decoding::vector;
  const QSize size = reader.size();
  // A header that gives no size goes on to decodeAtMostWide, which refuses it, so the file ends as
  // undecodable.
  if (size.isValid() && claimsTooMany(size)) return Decoding::tooLarge;
  return decodeAtMostWide(path, kCheckWidth).isNull() ? Decoding::undecodable : Decoding::decodable;
}

QByteArray ImageFiles::thumbnailPng(const std::filesystem::path& path) {
  const QImage image = decodeAtMostWide(path, kThumbnailWidth);
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return {};
  return bytes;
}

}  // namespace vellumo
