// View keys: the stable names by which screens and tests find widgets.
//
// A key is the widget's objectName; findByViewKey searches a subtree.
#pragma once
#include <QtWidgets/QWidget>

namespace vellumo::kits {

inline void setViewKey(QWidget* widget, const QString& key) { widget->setObjectName(key); }
inline QString viewKey(const QWidget* widget) { return widget->objectName(); }

// The first widget of type T under `root` (or `root` itself) with `key`.
template <class T = QWidget>
T* findByViewKey(QWidget* root, const QString& key) {
  if (root && root->objectName() == key) {
    if (auto* self = qobject_cast<T*>(root)) return self;
  }
  return root ? root->findChild<T*>(key) : nullptr;
}

}  // namespace vellumo::kits
