/*
 * Turns links and opened files from the host into a queue of page uids and one pending archive.
 * Both sources are connected to a signal and also read once at start, for what came earlier. State
 * is changed before its signal goes out, so a slot may take the pending items from within the
 * signal.
 */
#include "shell/incoming_links.h"

#include <QRegularExpression>
#include <QUrl>

#include "log/diagnostic_log.h"
#include "platform/deep_link_source.h"
#include "shell/opened_files_channel.h"

namespace vellumo {

namespace IncomingLinks {

std::optional<QString> parsePageLink(const QString& text) {
  static const QRegularExpression uidPattern(QStringLiteral("^[0-9a-f]{32}$"));
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  if (url.scheme().toLower() != QLatin1String("vellumo") || url.host().toLower() != QLatin1String("page")) {
    return std::nullopt;
  }
  // The match is strict: a page link with "?x=1", a fragment, a user or a port is refused whole,
  // not trimmed. A port of -1 means none was given.
  if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1) return std::nullopt;
  // Empty parts are skipped, so a trailing slash is accepted, while "/a/b" gives two segments and
  // is refused.
  const QStringList segments = url.path().split('/', Qt::SkipEmptyParts);
  if (segments.size() != 1) return std::nullopt;
  const QString uid = segments.front().toLower();
  if (!uidPattern.match(uid).hasMatch()) return std::nullopt;
  return uid;
}

bool isBackupArchive(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(QLatin1String(".vellumo")) || lower.endsWith(QLatin1String(".zip"));
}

}  // namespace IncomingLinks

IncomingLinksService::IncomingLinksService(DeepLinkSource& links, OpenedFilesChannel& files, QObject* parent)
    : QObject(parent), links_(links), files_(files) {}

void IncomingLinksService::start() {
  if (started_) return;
  // Set before the work, so a start that fails is not tried again.
  started_ = true;
  try {
    // Connected before the source is marked as listened to, so a link it emits from then on finds
    // the slot.
    connect(&links_, &DeepLinkSource::linkArrived, this, &IncomingLinksService::openLink);
    links_.markListening();
    if (const auto initial = links_.initialLink()) openLink(*initial);
    connect(&files_, &OpenedFilesChannel::filesOpened, this, [this] {
      // Qt does not support exceptions leaving a slot, so they are caught here.
      try {
        drainOpenedFiles();
      } catch (...) {
        DiagnosticLog::record("links", std::current_exception());
      }
    });
    drainOpenedFiles();
  } catch (...) {
    DiagnosticLog::record("links", std::current_exception());
  }
}

void IncomingLinksService::openLink(const QString& link) {
  const auto uid = IncomingLinks::parsePageLink(link);
  if (!uid) return;
  pendingLinks_.append(*uid);
  Q_EMIT pendingLinksChanged();
  Q_EMIT pageLinkOpened(*uid);
}

void IncomingLinksService::drainOpenedFiles() {
  for (const QString& path : files_.takeOpenedFiles()) {
    // A path equal to the pending one is skipped and raises no second signal.
    if (!IncomingLinks::isBackupArchive(path) || pendingArchive_ == path) continue;
    pendingArchive_ = path;
    Q_EMIT pendingArchiveChanged();
  }
}

QStringList IncomingLinksService::takePendingLinks() {
  // Emptied before the signal, so a slot that takes again gets an empty list. The signal goes out
  // even when nothing was waiting.
  QStringList taken = std::exchange(pendingLinks_, {});
  Q_EMIT pendingLinksChanged();
  return taken;
}

std::optional<QString> IncomingLinksService::takePendingArchive() {
  auto taken = std::exchange(pendingArchive_, std::nullopt);
  Q_EMIT pendingArchiveChanged();
  return taken;
}

}  // namespace vellumo
