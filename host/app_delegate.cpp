#include "app_delegate.h"

#include "platform/deep_link_source.h"
#include "platform/method_channel.h"

namespace vellumo {

AppDelegate::AppDelegate(DeepLinkSource& links) : links_(links) {}

void AppDelegate::openUrls(const QList<QUrl>& urls) {
  bool queued = false;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    openedFiles_.append(url.toLocalFile());
    queued = true;
  }
  // The answer is not awaited: paths stay queued until the application takes
  // them, also when nobody listens yet.
  if (queued && filesChannel_) filesChannel_->invokeOnApp("filesOpened");
  for (const QUrl& url : urls) links_.deliver(url.toString());
}

QStringList AppDelegate::takeOpenedFiles() { return std::exchange(openedFiles_, {}); }

}  // namespace vellumo
