// OpenedFilesChannel: the application's end of "vellumo/files".
//
// The host queues the files the system opened with the program and says
// "filesOpened" when new ones arrive; the application takes the queue with
// "takeOpenedFiles". A host without the channel counts as an empty queue.
#pragma once

#include <QObject>
#include <QStringList>

namespace vellumo {

class MethodChannel;

class OpenedFilesChannel : public QObject {
  Q_OBJECT

 public:
  // Installs the application's handler on `channel`, which must outlive this.
  explicit OpenedFilesChannel(MethodChannel& channel, QObject* parent = nullptr);
  ~OpenedFilesChannel() override;

  // The paths the host queued since the last call, oldest first; the host's
  // queue is empty afterwards. Not implemented or no value: an empty list.
  // Any other failure throws PlatformError.
  QStringList takeOpenedFiles();

 Q_SIGNALS:
  void filesOpened();

 private:
  MethodChannel& channel_;
};

// The application's end of "vellumo/appearance": asks the host to show its
// windows dark or light. A host that cannot is left as it is.
void applyWindowAppearance(MethodChannel& channel, bool dark);

}  // namespace vellumo
