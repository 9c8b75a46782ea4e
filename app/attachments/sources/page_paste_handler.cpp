/*
 * Pastes from the clipboard into the page, trying files first and a picture second. Files go
 * straight to the page's importer. A picture exists only as bytes, so it is first written to a
 * temporary file, which the importer then reads and deletes. An answer of true means the clipboard
 * was taken, even when an import failed.
 */
#include <QFile>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>

#include "attachments/sources/import_sources.h"
#include "attachments/sources/page_attachment_importer.h"
#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "l10n/date_formats.h"
#include "platform/clock.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPasteArea = "attachments";

// Writes the bytes, flushed; false when anything fails.
bool writeFlushed(const fs::path& path, const QByteArray& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.constData(), bytes.size());
  // Small writes sit in the stream's buffer, so a full disk may show only at the flush. A file
  // that did not open has already set the failed state tested below.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

QString pastedImageTime(const QDateTime& time, const std::string& localeName) {
  DateFormats& formats = DateFormats::shared();
  QString text = formats.formatSkeleton(time, "yMd", localeName) + QLatin1Char(' ') +
                 formats.formatSkeleton(time, "Hm", localeName);
  // A slash would split a file name into folders. "3/7/2024 14:05" becomes "3-7-2024 14.05".
  text.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('.'));
  return text;
}

QCoro::Task<bool> PagePasteHandler::paste() {
  const ImportScreen& screen = importer_.screen();
  if (screen.readOnly && screen.readOnly()) co_return false;
  const std::vector<fs::path> files = clipboard_.tryReadFiles();
  if (!files.empty()) {
    co_await scope_.await([&] { return importer_.importPaths(files, std::nullopt); });
    co_return true;
  }
  const std::optional<QByteArray> png = clipboard_.tryReadImage();
  if (!png || png->isEmpty()) co_return false;

  const Clock::TimePoint now = clock_.now();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  const fs::path file = tmpFolder_ / ("paste_" + std::to_string(micros) + ".png");
  if (!writeFlushed(file, *png)) {
    // Read before the removal below, which may overwrite errno.
    const int cause = errno;
    std::error_code ignored;
    // Drops a half-written file. Its own error is ignored so that the log gives the cause of the
    // write failure.
    fs::remove(file, ignored);
    DiagnosticLog::record(kPasteArea, FileSystemError("writing a pasted picture", cause));
    importer_.showError(false);
    co_return false;
  }
  // The raw count is taken as milliseconds, so Clock::TimePoint has to tick in milliseconds for
  // the name to show the right time.
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(now.time_since_epoch().count());
  const std::optional<QString> name = screen.alive && !screen.alive() ? std::nullopt : pastedName_(time);
  const std::string shownName = name ? name->toStdString() : std::string("image.png");
  // From here importPath owns the temporary file and deletes it on success, failure or exception.
  // The name is passed because the file's own "paste_" name would show otherwise.
  co_await scope_.await([&] {
    return importer_.importPath(file, {.mime = "image/png", .name = shownName, .deleteSource = true});
  });
  co_return true;
}

}  // namespace vellumo
