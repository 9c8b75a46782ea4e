// NewCollectionLauncher: the window's way into the new-collection dialog:
// its texts in the window's language and the state holder from the service
// container.
#pragma once

#include <QCoroTask>
#include <QtCore/QPointer>

#include <optional>
#include <string>

#include "store/pages/page.h"

class QWidget;

namespace vellumo {

class ServiceLocator;

namespace NewCollectionLauncher {

// Opens the dialog over `context` under a state holder of `services`,
// offering `parentUid` (titled `parentTitle`) as the place; the created
// collection, or none when cancelled or when `context` is gone.
QCoro::Task<std::optional<Page>> show(QPointer<QWidget> context, ServiceLocator& services,
                                      std::optional<std::string> parentUid, std::optional<std::string> parentTitle);

}  // namespace NewCollectionLauncher
}  // namespace vellumo
