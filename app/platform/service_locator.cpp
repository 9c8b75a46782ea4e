/*
 * Stores and finds the type-erased entries behind the header's templates, which turn a type and
 * name into a key. Lookups and resets both go through one search that throws on a miss. A map
 * holds the entries, and a key list beside it keeps their order.
 */
#include "platform/service_locator.h"

namespace vellumo {
namespace {

std::string describe(const std::pair<std::type_index, std::string>& key) {
  std::string text = key.first.name();
  if (!key.second.empty()) text += " named \"" + key.second + "\"";
  return text;
}

}  // namespace

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator locator;
  return locator;
}

void ServiceLocator::add(Key key, Entry entry) {
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    if (replacementDepth_ == 0) throw ServiceLookupError("service registered twice: " + describe(key));
    found->second = std::move(entry);
    return;
  }
  // Copies the key before the next line moves it into the map.
  order_.push_back(key);
  entries_.emplace(std::move(key), std::move(entry));
}

std::vector<ServiceLocator::Registration> ServiceLocator::registrations() const {
  std::vector<Registration> listed;
  listed.reserve(order_.size());
  // at() finds each key: add() and clear() change both containers together.
  for (const Key& key : order_) listed.push_back({key.first, key.second, entries_.at(key).kind});
  return listed;
}

ServiceLocator::Entry& ServiceLocator::find(const Key& key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) throw ServiceLookupError("service not registered: " + describe(key));
  // Map nodes stay put, so this reference survives registrations a builder makes meanwhile.
  return found->second;
}

void ServiceLocator::reset(const Key& key) {
  Entry& entry = find(key);
  if (entry.kind != Kind::lazySingleton) {
    throw ServiceLookupError("only a lazy singleton can be reset: " + describe(key));
  }
  if (!entry.instance.has_value()) return;
  // Dropped before dispose runs, so a dispose that looks the service up again
  // builds a fresh one instead of seeing the disposed instance.
  std::any old = std::move(entry.instance);
  entry.instance.reset();
  // `old` keeps the instance alive until dispose returns.
  if (entry.dispose) entry.dispose(old);
}

}  // namespace vellumo
