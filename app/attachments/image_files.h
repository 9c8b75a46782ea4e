// ImageFiles: what the attachments read of a picture file with Qt's image
// decoders: its pixel size from the header, and a PNG of its first frame
// at most a given width.
//
// Vector pictures (SVG) are not decoded here: they get no size and no
// thumbnail, and are shown from their file or not at all. Blocking; call
// from a worker.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <filesystem>
#include <optional>

namespace vellumo {

namespace ImageFiles {
inline constexpr int kThumbnailWidth = 1080;

// From the header alone; none when no raster decoder reads the file.
std::optional<QSize> sizeOf(const std::filesystem::path& path);
// The first frame decoded at `width` pixels wide at most (the height
// following the aspect ratio; never enlarged); a null image on failure.
QImage decodeAtMostWide(const std::filesystem::path& path, int width);
// decodeAtMostWide(kThumbnailWidth) encoded as PNG; empty on failure.
QByteArray thumbnailPng(const std::filesystem::path& path);
}  // namespace ImageFiles

}  // namespace vellumo
