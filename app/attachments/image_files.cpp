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

// A reader that has picked a raster decoder for the file, or false.
bool openRaster(QImageReader& reader) {
  if (!reader.canRead()) return false;
  const QByteArray format = reader.format().toLower();
  return format != "svg" && format != "svgz";
}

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
  if (!size.isValid() || size.isEmpty() || width <= 0) return {};
  if (size.width() > width) {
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
