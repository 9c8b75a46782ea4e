// Taking a built child out of a control that rebuilds: hidden and detached
// at once (so lookups by view key no longer find it), deleted once the
// event that caused the rebuild, perhaps one of its own, has finished.
#pragma once
#include <QtWidgets/QWidget>

namespace vellumo::kits {

inline void fwDiscard(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace vellumo::kits
