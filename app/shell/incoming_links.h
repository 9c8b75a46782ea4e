// IncomingLinksService: page links and opened backup archives handed to the
// program from outside.
//
// Page links ("vellumo://page/" + 32 hex digits) become page uids, kept in
// arrival order until the app root takes them; of the opened files, the last
// backup archive (".vellumo" or ".zip", any case) stays pending until it is
// offered for restore. The app root consumes both only while unlocked and
// once the tabs are loaded, so nothing that arrives earlier is lost.
//
// UI thread only.
#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

namespace vellumo {

class DeepLinkSource;
class OpenedFilesChannel;

namespace IncomingLinks {
// The page uid of a page link, lower-cased, or none for anything else.
std::optional<QString> parsePageLink(const QString& text);
// Whether a path names a backup archive.
bool isBackupArchive(const QString& path);
}  // namespace IncomingLinks

class IncomingLinksService : public QObject {
  Q_OBJECT

 public:
  // Both must outlive the service.
  IncomingLinksService(DeepLinkSource& links, OpenedFilesChannel& files, QObject* parent = nullptr);

  // Runs once: listens for links and opened files, then handles the link that
  // started the program and the files queued before. Failures are logged
  // under "links" and end the start; later calls do nothing.
  void start();
  bool started() const { return started_; }

  // A parsed link is queued and announced; anything else is ignored.
  void openLink(const QString& link);
  // Takes the host's queue of opened files; the last archive among them
  // that differs from the pending one becomes pending. Failures other than a
  // missing host handler reach the caller.
  void drainOpenedFiles();

  QStringList takePendingLinks();
  std::optional<QString> takePendingArchive();
  const QStringList& pendingLinks() const { return pendingLinks_; }
  const std::optional<QString>& pendingArchive() const { return pendingArchive_; }

 Q_SIGNALS:
  void pendingLinksChanged();
  void pendingArchiveChanged();
  void pageLinkOpened(const QString& pageUid);

 private:
  DeepLinkSource& links_;
  OpenedFilesChannel& files_;
  QStringList pendingLinks_;
  std::optional<QString> pendingArchive_;
  bool started_ = false;
};

}  // namespace vellumo
