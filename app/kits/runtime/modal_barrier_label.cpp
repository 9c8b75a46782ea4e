/*
 * Translates on every call, so a translator installed later is picked up.
 */
#include "kits/runtime/modal_barrier_label.h"

#include <QtCore/QCoreApplication>

namespace vellumo::kits {

QString modalBarrierDismissLabel() { return QCoreApplication::translate("ModalBarrier", "Dismiss"); }

}  // namespace vellumo::kits
