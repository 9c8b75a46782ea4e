// KitScope: values that a subtree inherits from its nearest ancestor.
//
// The kits read their theme, configuration, texts and the scopes of larger
// controls (tables, split panes, skeletons, shortcut maps) from the closest
// QObject above them that provides one, as an inherited scope would:
//
//   KitScope<FwConfig>::provide(window, config);      // everything below sees it
//   FwConfig c = KitScope<FwConfig>::of(label, FwConfig{});
//   KitScope<FwConfig>::watch(label, label, [=](const FwConfig&) { restyle(); });
//
// The kits' form of ObjectScope (platform/object_scope.h, which says how
// values are kept, found and watched): a watcher is told when the value it
// sees changes by `kitScopeNotifies(old, new)` (equality unless a type
// specialises it). UI thread only.
#pragma once
#include <QtCore/QObject>

#include "platform/object_scope.h"

namespace vellumo::kits {

// Default change rule for a scope value: any difference notifies.
template <class T>
bool kitScopeNotifies(const T& before, const T& after) {
  return !(before == after);
}

struct KitScopeRule {
  template <class T>
  bool operator()(const T& before, const T& after) const {
    return kitScopeNotifies(before, after);
  }
};

template <class T>
using KitScope = ObjectScope<T, KitScopeRule>;

// Routes re-apply the scopes of the context that opened them.
struct ScopeHolderBase {
  // Copies every scope visible at `from` onto `to`, except those `to`
  // carries itself.
  static void captureAll(const QObject* from, QObject* to) { object_scope::captureAll(from, to); }
};

// True when `node` is `ancestor` or lies below it.
inline bool isSelfOrDescendant(const QObject* node, const QObject* ancestor) {
  return object_scope::isSelfOrDescendant(node, ancestor);
}

}  // namespace vellumo::kits
