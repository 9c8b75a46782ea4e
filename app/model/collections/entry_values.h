// EntryValues: the decoded values of one view entry, by property uid.
//
// A value type with the read interface of the map it holds. Copies share
// the map until one of them changes it, so the copies a view makes of its
// entries (the sorted list and each group's list) cost no more than a
// pointer. Copies may be read from several threads at once; a change
// detaches the copy it is made on first.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "model/properties/property_value.h"

namespace vellumo {

class EntryValues {
 public:
  using Map = std::map<std::string, PropertyValue>;
  using key_type = Map::key_type;
  using mapped_type = Map::mapped_type;
  using value_type = Map::value_type;
  using const_iterator = Map::const_iterator;
  using iterator = Map::const_iterator;
  using size_type = Map::size_type;

  EntryValues() = default;
  // Implicit, so that a plain map of values can be assigned to an entry.
  EntryValues(Map map) : map_(map.empty() ? nullptr : std::make_shared<Map>(std::move(map))) {}
  EntryValues(std::initializer_list<value_type> values) : EntryValues(Map(values)) {}

  const Map& map() const { return map_ ? *map_ : empty_(); }
  const_iterator begin() const { return map().begin(); }
  const_iterator end() const { return map().end(); }
  const_iterator find(const std::string& key) const { return map().find(key); }
  const PropertyValue& at(const std::string& key) const { return map().at(key); }
  size_type count(const std::string& key) const { return map().count(key); }
  bool contains(const std::string& key) const { return map().contains(key); }
  size_type size() const { return map_ ? map_->size() : 0; }
  bool empty() const { return size() == 0; }

  template <typename... Args>
  std::pair<const_iterator, bool> emplace(Args&&... args) {
    return own().emplace(std::forward<Args>(args)...);
  }
  template <typename Value>
  std::pair<const_iterator, bool> insert_or_assign(const std::string& key, Value&& value) {
    return own().insert_or_assign(key, std::forward<Value>(value));
  }
  size_type erase(const std::string& key) { return own().erase(key); }

  friend bool operator==(const EntryValues& a, const EntryValues& b) {
    return a.map_ == b.map_ || a.map() == b.map();
  }

 private:
  static const Map& empty_() {
    static const Map none;
    return none;
  }
  // The map for changing: a copy of its own when another entry shares it.
  Map& own() {
    if (!map_) {
      map_ = std::make_shared<Map>();
    } else if (map_.use_count() > 1) {
      map_ = std::make_shared<Map>(*map_);
    }
    return *map_;
  }

  std::shared_ptr<Map> map_;
};

}  // namespace vellumo
