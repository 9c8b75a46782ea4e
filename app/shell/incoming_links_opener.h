// IncomingLinksOpener: opens the page links and offers the archives that
// reached the program from outside, once the workspace can take them — the
// user interface is shown, the app is not locked and the tabs are loaded.
//
// Until then links and the archive wait in the incoming-links service;
// whenever a link arrives, the archive changes, the lock changes or the
// tabs finish loading, everything waiting is taken: the links are opened in
// arrival order, then the archive is offered for restore.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

class IncomingLinksService;
class PageNavigator;
class TabsController;

class IncomingLinksOpener : public QObject {
  Q_OBJECT

 public:
  // All three must outlive the opener. `offerRestore` is handed each
  // archive taken.
  IncomingLinksOpener(IncomingLinksService& links, TabsController& tabs, PageNavigator& navigator,
                      std::function<void(const QString& path)> offerRestore, QObject* parent = nullptr);
  ~IncomingLinksOpener() override;

  void setShown(bool shown);
  void setLocked(bool locked);

 private:
  void consume();

  IncomingLinksService& links_;
  TabsController& tabs_;
  PageNavigator& navigator_;
  std::function<void(const QString&)> offerRestore_;
  bool shown_ = false;
  bool locked_ = false;
  Subscription tabsWatch_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
