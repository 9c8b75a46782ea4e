#include "kits/tessary/workspace/ty_open_gesture.h"

#include <QtGui/QGuiApplication>

#include "kits/tessary/ty_platform.h"

namespace vellumo::kits {

bool isPrimaryModifier(Qt::KeyboardModifiers modifiers, bool applePlatform) {
  // Qt names the Command key Control on Apple systems and Meta elsewhere;
  // the app theme's platform decides which physical key is meant.
#ifdef Q_OS_MACOS
  const Qt::KeyboardModifier apple = Qt::ControlModifier, other = Qt::MetaModifier;
#else
  const Qt::KeyboardModifier apple = Qt::MetaModifier, other = Qt::ControlModifier;
#endif
  return modifiers.testFlag(applePlatform ? apple : other);
}

bool isPrimaryModifierPressed(const QObject* context) {
  return isPrimaryModifier(QGuiApplication::queryKeyboardModifiers(), TyPlatform::isApple(context));
}

}  // namespace vellumo::kits
