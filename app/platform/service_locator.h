// ServiceLocator: the process-wide container of long-lived services.
//
// Registration kinds:
//   lazy singleton        built on first lookup, the same instance until reset;
//                         may carry a dispose function run by reset
//   factory               a new instance on every lookup, owned by the caller
//   factory with params   the same, built from up to two values of the lookup
//   eager singleton       an instance handed over at registration
// A registration is keyed by type and an optional instance name ("google").
//
// Looking up a type that is not registered is a programming error and throws
// ServiceLookupError. A type is registered once; the re-initialisation of the
// database-bound services replaces registrations inside a ReplacementWindow.
//
// Registration and lookups happen on the UI thread only; workers get plain
// values, never services.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/provider.h"

namespace vellumo {

class ServiceLookupError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ServiceLocator {
 public:
  template <typename T>
  using Builder = std::function<std::shared_ptr<T>(ServiceLocator&)>;

  enum class Kind { lazySingleton, factory, factoryParam, eagerSingleton };
  struct Registration {
    std::type_index type;
    std::string name;
    Kind kind;
  };

  ServiceLocator() = default;
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  // The application's container.
  static ServiceLocator& instance();

  template <typename T>
  void registerLazySingleton(Builder<T> build, std::string name = {},
                             std::function<void(T&)> dispose = {}) {
    Entry entry;
    entry.kind = Kind::lazySingleton;
    entry.build = [build = std::move(build)](ServiceLocator& locator) -> std::any {
      return std::shared_ptr<T>(build(locator));
    };
    if (dispose) {
      entry.dispose = [dispose = std::move(dispose)](std::any& instance) {
        if (auto typed = std::any_cast<std::shared_ptr<T>>(instance)) dispose(*typed);
      };
    }
    add(key<T>(std::move(name)), std::move(entry));
  }

  template <typename T>
  void registerFactory(Builder<T> build, std::string name = {}) {
    Entry entry;
    entry.kind = Kind::factory;
    entry.build = [build = std::move(build)](ServiceLocator& locator) -> std::any {
      return std::shared_ptr<T>(build(locator));
    };
    add(key<T>(std::move(name)), std::move(entry));
  }

  // A factory built from the values of the lookup; P2 defaults to "none".
  template <typename T, typename P1, typename P2 = std::monostate>
  void registerFactoryParam(std::function<std::shared_ptr<T>(ServiceLocator&, P1, P2)> build,
                            std::string name = {}) {
    Entry entry;
    entry.kind = Kind::factoryParam;
    entry.buildWith = std::function<std::shared_ptr<T>(ServiceLocator&, P1, P2)>(std::move(build));
    add(key<T>(std::move(name)), std::move(entry));
  }

  template <typename T>
  void registerSingleton(std::shared_ptr<T> instance, std::string name = {}) {
    Entry entry;
    entry.kind = Kind::eagerSingleton;
    entry.instance = std::shared_ptr<T>(std::move(instance));
    add(key<T>(std::move(name)), std::move(entry));
  }

  template <typename T>
  std::shared_ptr<T> get(std::string_view name = {}) {
    Entry& entry = find(key<T>(std::string(name)));
    switch (entry.kind) {
      case Kind::factory:
        return std::any_cast<std::shared_ptr<T>>(entry.build(*this));
      case Kind::lazySingleton:
        if (!entry.instance.has_value()) entry.instance = entry.build(*this);
        [[fallthrough]];
      case Kind::eagerSingleton:
        return std::any_cast<std::shared_ptr<T>>(entry.instance);
      case Kind::factoryParam:
        break;
    }
    throw ServiceLookupError(std::string("service needs parameters: ") + typeid(T).name());
  }

  template <typename T, typename P1, typename P2 = std::monostate>
  std::shared_ptr<T> getWith(P1 first, P2 second = {}, std::string_view name = {}) {
    Entry& entry = find(key<T>(std::string(name)));
    using Build = std::function<std::shared_ptr<T>(ServiceLocator&, P1, P2)>;
    const auto* build = std::any_cast<Build>(&entry.buildWith);
    if (entry.kind != Kind::factoryParam || !build) {
      throw ServiceLookupError(std::string("no factory with these parameters: ") + typeid(T).name());
    }
    return (*build)(*this, std::move(first), std::move(second));
  }

  // The lookup of T (of a factory with parameters P...) as a provider, for
  // the composition root to hand to what it composes. The container must
  // outlive the provider.
  template <typename T>
  Provider<T> provider(std::string name = {}) {
    return [this, name = std::move(name)] { return get<T>(name); };
  }
  template <typename T, typename P1>
  Provider<T, P1> providerWith() {
    return [this](P1 first) { return getWith<T, P1>(std::move(first)); };
  }
  template <typename T, typename P1, typename P2>
  Provider<T, P1, P2> providerWith() {
    return [this](P1 first, P2 second) { return getWith<T, P1, P2>(std::move(first), std::move(second)); };
  }

  template <typename T>
  bool isRegistered(std::string_view name = {}) const {
    return entries_.count(key<T>(std::string(name))) > 0;
  }

  // Runs the dispose function on a built instance, drops it, and lets the next
  // lookup build a new one. Only lazy singletons can be reset.
  template <typename T>
  void resetLazySingleton(std::string_view name = {}) {
    reset(key<T>(std::string(name)));
  }

  // Every registration in the order it was first made; a replacement keeps
  // the place of the registration it replaced.
  std::vector<Registration> registrations() const;

  // Drops every registration (tests, process end).
  void clear() {
    entries_.clear();
    order_.clear();
  }

  // While one is alive, registering an already registered type replaces it
  // (the old lazy instance is dropped without dispose: its holders keep it).
  class ReplacementWindow {
   public:
    explicit ReplacementWindow(ServiceLocator& locator) : locator_(locator) { ++locator_.replacementDepth_; }
    ~ReplacementWindow() { --locator_.replacementDepth_; }
    ReplacementWindow(const ReplacementWindow&) = delete;
    ReplacementWindow& operator=(const ReplacementWindow&) = delete;

   private:
    ServiceLocator& locator_;
  };

 private:
  struct Entry {
    Kind kind = Kind::factory;
    std::function<std::any(ServiceLocator&)> build;
    std::any buildWith;
    std::any instance;
    std::function<void(std::any&)> dispose;
  };
  using Key = std::pair<std::type_index, std::string>;

  template <typename T>
  static Key key(std::string name) {
    return {std::type_index(typeid(T)), std::move(name)};
  }
  void add(Key key, Entry entry);
  Entry& find(const Key& key);
  void reset(const Key& key);

  std::map<Key, Entry> entries_;
  std::vector<Key> order_;
  int replacementDepth_ = 0;
};

}  // namespace vellumo
