// findWidget: the first descendant of a given C++ type. The kits' widgets
// carry no meta-object of their own, so findChild<T*>() would answer any
// QWidget; this asks each descendant's dynamic type.
#pragma once

#include <QtWidgets/QWidget>

namespace vellumo::testing {

template <typename T>
T* findWidget(const QObject* root) {
  for (QWidget* child : root->findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
  }
  return nullptr;
}

}  // namespace vellumo::testing
