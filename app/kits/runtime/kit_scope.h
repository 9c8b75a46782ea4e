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
// watcher is told when the value it sees changes: a scope placed above it,
// or a replaced value whose watched fields differ by
// `kitScopeNotifies(old, new)` (equality unless a type overloads it).
// Removing a scope tells no one. Lookups walk the QObject parent chain, so
// they work on plain QObjects and on widgets. UI thread only.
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

// True when `node` is `ancestor` or lies below it.
bool isSelfOrDescendant(const QObject* node, const QObject* ancestor);

template <class T>
class KitScope {
 public:
  using Listener = std::function<void(const T&)>;

  // Places `value` on `host`, replacing a value there. Watchers below `host`
  // are told when the value they see changes by the rule. The scope is
  // destroyed with `host`.
  static void provide(QObject* host, T value) {
    if (auto* h = holderOn(host)) h->value = std::move(value);
    else new Holder(host, std::move(value));
    notifyBelow(host);
  }

  // Removes the value placed directly on `host`, if any.
  static void remove(QObject* host) {
    delete holderOn(host);
    notifyBelow(host);
  }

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
  // value seen at `from` changes by the rule, including a scope appearing
  // above it later. The subscription ends when `owner` or `from` is
  // destroyed. Returns whether a scope is visible now.
  static bool watch(const QObject* from, QObject* owner, Listener listener) {
    const T* now = maybeOf(from);
    watchers().push_back({QPointer<QObject>(owner), QPointer<const QObject>(from),
                          now ? std::optional<T>(*now) : std::nullopt, std::move(listener)});
    return now != nullptr;
  }

 private:
  static const char* key() {
    static const bool registered = (registerScopeType(typeid(T).name()), true);
    (void)registered;
    return typeid(T).name();
  }

  struct Watcher {
    QPointer<QObject> owner;
    QPointer<const QObject> context;
    std::optional<T> seen;
    Listener fn;
  };

  static std::vector<Watcher>& watchers() {
    static std::vector<Watcher> all;
    return all;
  }

  static void notifyBelow(const QObject* host) {
    std::erase_if(watchers(), [](const Watcher& w) { return w.owner.isNull() || w.context.isNull(); });
    // Listeners may watch or provide while being told; work on indices of
    // the entries that exist now and re-check each one.
    const std::size_t count = watchers().size();
    for (std::size_t i = 0; i < count && i < watchers().size(); ++i) {
      Watcher& w = watchers()[i];
      if (!w.owner || !w.context || !isSelfOrDescendant(w.context, host)) continue;
      const T* now = maybeOf(w.context);
      const bool changed = now ? (!w.seen || kitScopeNotifies(*w.seen, *now)) : w.seen.has_value();
      w.seen = now ? std::optional<T>(*now) : std::nullopt;
      if (changed && now) {
        const T value = *now;
        auto fn = w.fn;
        fn(value);
      }
    }
  }

  class Holder final : public ScopeHolderBase {
   public:
    Holder(QObject* host, T v) : ScopeHolderBase(host, key()), value(std::move(v)) {}
    void copyTo(QObject* to) const override { KitScope<T>::provide(to, value); }
    T value;
  };

  static Holder* holderOn(const QObject* host) {
    return static_cast<Holder*>(ScopeHolderBase::on(host, key()));
  }
};

}  // namespace vellumo::kits
