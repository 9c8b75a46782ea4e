/*
 * Turns clipboard or drop data into local paths or PNG bytes, and builds the picture filter for
 * the open-file panel. The clipboard reader only guards against missing data and leaves the work
 * to the two free functions, which take any QMimeData.
 */
#include "attachments/sources/import_sources.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

namespace vellumo {

namespace fs = std::filesystem;

std::vector<fs::path> localFilesOf(const QMimeData& data) {
  std::vector<fs::path> paths;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
  }
  // The copied-files list is a fallback: reading both would list the same files twice.
  if (!paths.empty()) return paths;
  const QByteArray copied = data.data(QStringLiteral("x-special/gnome-copied-files"));
  const QList<QByteArray> lines = copied.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QUrl url(QString::fromUtf8(lines[i].trimmed()));
    if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
  }
  return paths;
}

std::optional<QByteArray> pngOf(const QMimeData& data) {
  const QByteArray png = data.data(QStringLiteral("image/png"));
  // Passed on without decoding, so the bytes are not known to be a readable picture.
  if (!png.isEmpty()) return png;
  if (!data.hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(data.imageData());
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!QImageWriter(&buffer, "png").write(image)) return std::nullopt;
  return bytes;
}

std::vector<fs::path> QtClipboardReader::tryReadFiles() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The clipboard owns the data and may replace it, so the pointer is used at once and not kept.
  return data == nullptr ? std::vector<fs::path>{} : localFilesOf(*data);
}

std::optional<QByteArray> QtClipboardReader::tryReadImage() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data == nullptr ? std::nullopt : pngOf(*data);
}

QCoro::Task<std::vector<fs::path>> FilePanels::pickImage(QString label) {
  auto choosing = openFile({imageGroup(std::move(label))});
  std::vector<fs::path> chosen = co_await std::move(choosing);
  co_return chosen;
}

FileTypeGroup FilePanels::imageGroup(QString label) {
  return {std::move(label),
          {"png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp"},
          {"public.image"}};
}

}  // namespace vellumo
