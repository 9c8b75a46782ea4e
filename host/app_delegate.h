// AppDelegate: receives what the system asks the program to open and keeps
// the opened files until the application library takes them.
//
// On Linux the system's requests arrive as command-line arguments, of this
// process or of a second start forwarded by SingleInstance.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace vellumo {

class DeepLinkSource;
class MethodChannel;

class AppDelegate {
 public:
  // `links` receives every URL handed over; it must outlive the delegate.
  explicit AppDelegate(DeepLinkSource& links);

  // Queues the paths of the file URLs in order (a path may be queued twice),
  // tells the application with "filesOpened" when any was queued, and hands
  // every URL, file URLs included, to the deep-link source.
  void openUrls(const QList<QUrl>& urls);
  // Every queued path, oldest first; the queue is empty afterwards.
  QStringList takeOpenedFiles();

  const QStringList& openedFiles() const { return openedFiles_; }
  // Set by the main window once it has opened "vellumo/files".
  void setFilesChannel(MethodChannel* channel) { filesChannel_ = channel; }

 private:
  DeepLinkSource& links_;
  QStringList openedFiles_;
  MethodChannel* filesChannel_ = nullptr;
};

}  // namespace vellumo
