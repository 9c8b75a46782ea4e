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
// A scope lives as a hidden child object of its host and goes with it. A
// replaced value notifies watchers only when `kitScopeNotifies(old, new)` says
// the watched fields differ (equality unless a type overloads it). Lookups walk
// the QObject parent chain, so they work on plain QObjects and on widgets.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace vellumo::kits {

// Default change rule for a scope value: any difference notifies.
template <class T>
bool kitScopeNotifies(const T& before, const T& after) {
  return !(before == after);
}

// The non-template part: how a holder is found among a host's children.
class ScopeHolderBase : public QObject {
 public:
  explicit ScopeHolderBase(QObject* host, const char* typeKey);
  const char* typeKey() const { return typeKey_; }
  // The holder of `typeKey` placed directly on `host`, or null.
  static ScopeHolderBase* on(const QObject* host, const char* typeKey);
  // The nearest holder of `typeKey` at `from` or above it, or null.
  static ScopeHolderBase* nearest(const QObject* from, const char* typeKey);
  // Copies every scope visible at `from` onto `to`, except those `to` carries
  // itself; routes use it to re-apply the scopes of the context that opened
  // them.
  static void captureAll(const QObject* from, QObject* to);
  virtual void copyTo(QObject* to) const = 0;

 private:
  const char* typeKey_;
};

void registerScopeType(const char* typeKey);

template <class T>
class KitScope {
 public:
  using Listener = std::function<void(const T&)>;

  // Places `value` on `host`, replacing a value there. Watchers of the old
  // value are told when the change rule says so. `host` must outlive nothing:
  // the scope is destroyed with it.
  static void provide(QObject* host, T value) {
    if (auto* h = holderOn(host)) {
      h->replace(std::move(value));
      return;
    }
    new Holder(host, std::move(value));
  }

  // Removes the value placed directly on `host`, if any.
  static void remove(QObject* host) { delete holderOn(host); }

  // The nearest value at `from` or above it; null when there is none. The
  // pointer is valid until that scope changes or goes away.
  static const T* maybeOf(const QObject* from) {
    auto* h = static_cast<Holder*>(ScopeHolderBase::nearest(from, key()));
    return h ? &h->value : nullptr;
  }

  static T of(const QObject* from, const T& fallback) {
    const T* v = maybeOf(from);
    return v ? *v : fallback;
  }

  // Calls `listener` (on the UI thread, with the new value) each time the
  // scope currently nearest to `from` changes by its rule. The subscription
  // ends when `owner` is destroyed. Returns false when no scope is visible,
  // in which case nothing will ever be reported.
  static bool watch(const QObject* from, QObject* owner, Listener listener) {
    auto* h = static_cast<Holder*>(ScopeHolderBase::nearest(from, key()));
    if (!h) return false;
    h->listeners.push_back({QPointer<QObject>(owner), std::move(listener)});
    return true;
  }

 private:
  static const char* key() {
    static const bool registered = (registerScopeType(typeid(T).name()), true);
    (void)registered;
    return typeid(T).name();
  }

  struct Entry {
    QPointer<QObject> owner;
    Listener fn;
  };

  class Holder final : public ScopeHolderBase {
   public:
    Holder(QObject* host, T v) : ScopeHolderBase(host, key()), value(std::move(v)) {}
    void replace(T next) {
      const bool notify = kitScopeNotifies(value, next);
      value = std::move(next);
      if (!notify) return;
      // Listeners may add or drop subscriptions while being told.
      auto snapshot = listeners;
      for (auto& e : snapshot)
        if (e.owner) e.fn(value);
      std::erase_if(listeners, [](const Entry& e) { return e.owner.isNull(); });
    }
    void copyTo(QObject* to) const override { KitScope<T>::provide(to, value); }
    T value;
    std::vector<Entry> listeners;
  };

  static Holder* holderOn(const QObject* host) {
    return static_cast<Holder*>(ScopeHolderBase::on(host, key()));
  }
};

}  // namespace vellumo::kits
