// Accessibility interfaces of the table's own widgets: a factory per
// widget class, installed once, that answers for widgets of that class.
#pragma once
#include <QtGui/QAccessible>

namespace vellumo::kits {

template <class Widget, class Accessible>
void installAccessibleFor() {
  static const bool installed = (QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
    if (auto* widget = dynamic_cast<Widget*>(object)) return new Accessible(widget);
    return nullptr;
  }), true);
  (void)installed;
}

}  // namespace vellumo::kits
