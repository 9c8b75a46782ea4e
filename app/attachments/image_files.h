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
// The most pixels a picture's header may claim for it to be decoded: about
// 67 million, which take the 256 MiB Qt's decoders allocate at most. A
// larger claim is never decoded (it would fail, or hold a worker for
// seconds, at every width asked for).
inline constexpr qint64 kMaxPixels = qint64(64) << 20;

// What a picture file gives a picture block.
enum class Decoding {
  decodable,    // a raster picture whose first frame decodes
  tooLarge,     // its header claims more than kMaxPixels
  undecodable,  // no raster decoder reads it, or its first frame fails
  vector,       // SVG: shown from its file, never decoded here
};

bool claimsTooMany(QSize size);
// The header, then the first frame decoded small. Blocking.
Decoding check(const std::filesystem::path& path);

// From the header alone; none when no raster decoder reads the file.
std::optional<QSize> sizeOf(const std::filesystem::path& path);
// The first frame decoded at `width` pixels wide at most (the height
// following the aspect ratio; never enlarged); a null image on failure and
// for a picture that claims too many pixels.
QImage decodeAtMostWide(const std::filesystem::path& path, int width);
// decodeAtMostWide(kThumbnailWidth) encoded as PNG; empty on failure.
QByteArray thumbnailPng(const std::filesystem::path& path);
}  // namespace ImageFiles

}  // namespace vellumo
