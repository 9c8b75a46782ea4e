// The platform services files come from: the clipboard's file paths and
// picture, and the open-file panel with its type groups. Tests give fakes;
// QtClipboardReader reads the system clipboard, and the panel of the
// desktop lives with the widgets (QtFilePanels).
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

class QMimeData;

namespace vellumo {

class ClipboardReader {
 public:
  virtual ~ClipboardReader() = default;
  // The local files on the clipboard; empty on any failure.
  virtual std::vector<std::filesystem::path> tryReadFiles() = 0;
  // The picture on the clipboard as PNG bytes; none on any failure.
  virtual std::optional<QByteArray> tryReadImage() = 0;
};

// The files of a clipboard or drop: local file URLs only (a remote URL is
// never taken for a path), then the file manager's copied-files list.
std::vector<std::filesystem::path> localFilesOf(const QMimeData& data);
// The picture of a clipboard as PNG bytes: the "image/png" data as it is,
// else any decodable picture encoded as PNG; none without one.
std::optional<QByteArray> pngOf(const QMimeData& data);

class QtClipboardReader final : public ClipboardReader {
 public:
  std::vector<std::filesystem::path> tryReadFiles() override;
  std::optional<QByteArray> tryReadImage() override;
};

struct FileTypeGroup {
  QString label;
  QStringList extensions;  // without the dot
  QStringList uniformTypeIdentifiers;
};

class FilePanels {
 public:
  virtual ~FilePanels() = default;
  // The files chosen in the open-file panel (several may be); empty when it
  // was cancelled. No groups: any file.
  virtual QCoro::Task<std::vector<std::filesystem::path>> openFile(std::vector<FileTypeGroup> groups) = 0;
  // openFile with the picture group under `label`.
  QCoro::Task<std::vector<std::filesystem::path>> pickImage(QString label);
  // The picture group: no svg, tif or tiff, which still import as pictures
  // when dropped, pasted or chosen among any files.
  static FileTypeGroup imageGroup(QString label);
};

}  // namespace vellumo
