/*
 * Asks the platform for the modifiers held now, not those of the last event.
 */
#include "kits/tessary/ty_keys.h"

#include <QtGui/QGuiApplication>

namespace vellumo::kits {

bool Keys::isAltPressed() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

}  // namespace vellumo::kits
