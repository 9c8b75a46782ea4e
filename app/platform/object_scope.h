// ObjectScope<T>: values that a QObject subtree inherits from its nearest
// ancestor that provides one, as an inherited scope would.
//
//   ObjectScope<Config>::provide(window, config);          // everything below sees it
//   Config c = ObjectScope<Config>::of(label, Config{});
//   ObjectScope<Config>::watch(label, label, [=](const Config&) { restyle(); });
//
// Values are kept in a registry per type, keyed by host, so a lookup costs
// one hash lookup per ancestor whatever the number of siblings, and nothing
// is found by name or cast. A value goes with its host. A watcher is told
// when the value it sees changes by `Changed(old, new)`: a scope placed
// above it, a replaced value, or (for widgets) its context moved under
// another parent. Removing a scope tells no one. A watcher ends when its
// owner or its context is destroyed. UI thread only.
#pragma once

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace vellumo {

namespace object_scope {
// Copies every scope visible at `from` onto `to`, except those `to` carries
// itself (routes re-apply the scopes of the context that opened them).
void captureAll(const QObject* from, QObject* to);
// Registers how one scope type is copied for captureAll; once per type.
void registerCapture(void (*capture)(const QObject* from, QObject* to));
// True when `node` is `ancestor` or lies below it.
bool isSelfOrDescendant(const QObject* node, const QObject* ancestor);
// Calls `onMoved` whenever the widget `context` gets another parent; ends
// with `owner`. Does nothing for objects that are no widgets.
void onReparent(const QObject* context, QObject* owner, std::function<void()> onMoved);
}  // namespace object_scope

template <class T, class Changed = std::not_equal_to<>>
class ObjectScope {
 public:
  using Listener = std::function<void(const T&)>;

  // Places `value` on `host`, replacing a value there, and tells the
  // watchers below `host` whose value changed by the rule.
  static void provide(QObject* host, T value) {
    static const bool registered = (object_scope::registerCapture(&capture), true);
    (void)registered;
    if (Holder* holder = holderOn(host)) {
      holder->value = std::move(value);
    } else {
      new Holder(host, std::move(value));
    }
    notifyBelow(host);
  }

  // Removes the value placed directly on `host`, if any.
  static void remove(QObject* host) {
    delete holderOn(host);
    notifyBelow(host);
  }

  // The value placed directly on `host`, or null.
  static const T* on(const QObject* host) {
    const Holder* holder = holderOn(host);
    return holder ? &holder->value : nullptr;
  }

  // The nearest value at `from` or above it; null when there is none. The
  // pointer is valid until that scope changes or goes away.
  static const T* maybeOf(const QObject* from) {
    if (holders().empty()) return nullptr;
    for (const QObject* o = from; o; o = o->parent()) {
      if (const T* value = on(o)) return value;
    }
    return nullptr;
  }

  static T of(const QObject* from, const T& fallback) {
    const T* value = maybeOf(from);
    return value ? *value : fallback;
  }

  // Calls `listener` (with the new value) each time the value seen at
  // `from` changes by the rule, including a scope appearing above it later.
  // Ends when `owner` or `from` is destroyed. Returns whether a scope is
  // visible now.
  static bool watch(const QObject* from, QObject* owner, Listener listener) {
    const std::uint64_t id = nextWatcher()++;
    const T* now = maybeOf(from);
    watchers().emplace(id, Watcher{QPointer<QObject>(owner), QPointer<const QObject>(from),
                                   now ? std::optional<T>(*now) : std::nullopt, std::move(listener)});
    const auto forget = [id] { watchers().erase(id); };
    QObject::connect(owner, &QObject::destroyed, owner, forget);
    if (from != owner) QObject::connect(from, &QObject::destroyed, owner, forget);
    object_scope::onReparent(from, owner, [id] { recheck(id); });
    return now != nullptr;
  }

 private:
  struct Holder final : QObject {
    Holder(QObject* host, T v) : QObject(host), host_(host), value(std::move(v)) { holders()[host] = this; }
    ~Holder() override {
      auto found = holders().find(host_);
      if (found != holders().end() && found->second == this) holders().erase(found);
    }
    const QObject* host_;
    T value;
  };

  struct Watcher {
    QPointer<QObject> owner;
    QPointer<const QObject> context;
    std::optional<T> seen;
    Listener fn;
  };

  static std::unordered_map<const QObject*, Holder*>& holders() {
    static std::unordered_map<const QObject*, Holder*> all;
    return all;
  }
  static std::map<std::uint64_t, Watcher>& watchers() {
    static std::map<std::uint64_t, Watcher> all;
    return all;
  }
  static std::uint64_t& nextWatcher() {
    static std::uint64_t next = 1;
    return next;
  }

  static Holder* holderOn(const QObject* host) {
    auto found = holders().find(host);
    return found == holders().end() ? nullptr : found->second;
  }

  static void capture(const QObject* from, QObject* to) {
    if (on(to)) return;
    if (const T* value = maybeOf(from)) provide(to, *value);
  }

  // Re-reads the value one watcher sees and tells it when it changed.
  static void recheck(std::uint64_t id) {
    auto found = watchers().find(id);
    if (found == watchers().end()) return;
    Watcher& w = found->second;
    if (!w.owner || !w.context) return;
    const T* now = maybeOf(w.context);
    const bool changed = now ? (!w.seen || Changed{}(*w.seen, *now)) : w.seen.has_value();
    w.seen = now ? std::optional<T>(*now) : std::nullopt;
    if (changed && now) {
      const T value = *now;
      const Listener fn = w.fn;  // the listener may end its own watch
      fn(value);
    }
  }

  static void notifyBelow(const QObject* host) {
    // Listeners may watch or provide while being told: work on the ids that
    // exist now and look each one up again.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, w] : watchers()) {
      if (w.context && object_scope::isSelfOrDescendant(w.context, host)) ids.push_back(id);
    }
    for (std::uint64_t id : ids) recheck(id);
  }
};

}  // namespace vellumo
