/*
 * Holds back until the interface is shown, the app is unlocked and the tabs are loaded. Each event
 * that may complete these conditions runs the same consume, which takes whatever the links service
 * holds at that moment.
 */
#include "shell/incoming_links_opener.h"

#include <QStringList>

#include "platform/detached_task.h"
#include "shell/page_navigator.h"
#include "shell/tabs_controller.h"
#include "shell/incoming_links.h"

namespace vellumo {
namespace {

// One open after the other, so that the tabs follow the arrival order.
QCoro::Task<void> openInOrder(LifetimeToken alive, PageNavigator* navigator, QStringList uids) {
  for (const QString& uid : uids) {
    // The opener may end while a page is opening, so the token is checked before each use of the
    // navigator. The uids belong to this coroutine and need no such check.
    if (!alive) co_return;
    auto opening = navigator->open(uid.toStdString());
    co_await std::move(opening);
  }
}

}  // namespace

IncomingLinksOpener::IncomingLinksOpener(IncomingLinksService& links, TabsController& tabs, PageNavigator& navigator,
                                         std::function<void(const QString&)> offerRestore, QObject* parent)
    : QObject(parent), links_(links), tabs_(tabs), navigator_(navigator), offerRestore_(std::move(offerRestore)) {
  connect(&links_, &IncomingLinksService::pageLinkOpened, this, &IncomingLinksOpener::consume);
  connect(&links_, &IncomingLinksService::pendingArchiveChanged, this, &IncomingLinksOpener::consume);
  tabsWatch_ = tabs_.subscribe([this](const TabsState&) { consume(); });
}

IncomingLinksOpener::~IncomingLinksOpener() = default;

void IncomingLinksOpener::setShown(bool shown) {
  shown_ = shown;
  consume();
}

void IncomingLinksOpener::setLocked(bool locked) {
  locked_ = locked;
  consume();
}

void IncomingLinksOpener::consume() {
  if (!shown_ || locked_ || !tabs_.state().loaded) return;
  if (!links_.pendingLinks().isEmpty()) {
    // The opens run detached, so the archive below can be offered before the last page has opened.
    startDetached(openInOrder(scope_.token(), &navigator_, links_.takePendingLinks()), "links");
  }
  if (links_.pendingArchive()) {
    // Taking the archive emits pendingArchiveChanged, which runs consume again inside this call.
    // The service is already empty by then, so the nested run does nothing.
    const auto archive = links_.takePendingArchive();
    if (archive && offerRestore_) offerRestore_(*archive);
  }
}

}  // namespace vellumo
