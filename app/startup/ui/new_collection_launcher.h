// NewCollectionLauncher: the window's way into the new-collection dialog:
// its texts in the window's language and a new state holder for each
// dialog.
#pragma once

#include <QCoroTask>
#include <QtCore/QPointer>

#include <optional>
#include <string>

#include "platform/provider.h"
#include "store/pages/page.h"

class QWidget;

namespace vellumo {

class NewCollectionController;
class NoticeSink;

namespace NewCollectionLauncher {

struct Services {
  Provider<NoticeSink> notices;
  // A new state holder for each dialog.
  Provider<NewCollectionController> controller;
};

// Opens the dialog over `context` under a state holder of `services`,
// offering `parentUid` (titled `parentTitle`) as the place; the created
// collection, or none when cancelled or when `context` is gone.
QCoro::Task<std::optional<Page>> show(QPointer<QWidget> context, Services services,
                                      std::optional<std::string> parentUid, std::optional<std::string> parentTitle);

}  // namespace NewCollectionLauncher
}  // namespace vellumo
