// The size a child view asks for: its size hint within its minimum and
// maximum sizes, or its current size when it gives no hint (a plain widget
// with a fixed size).
#pragma once
#include <QtWidgets/QWidget>

namespace vellumo::kits {

inline QSize tyViewSize(const QWidget* view) {
  QSize s = view->sizeHint();
  if (!s.isValid()) s = view->size();
  return s.expandedTo(view->minimumSize()).boundedTo(view->maximumSize());
}

}  // namespace vellumo::kits
