// CollectionView: one named view of a collection (a views row), with its
// type and decoded configuration.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "model/collections/collection_view_config.h"
#include "model/collections/view_type.h"

namespace vellumo {

struct CollectionView {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string uid;
  std::string collectionUid;
  std::string name;
  ViewType type = ViewType::table;  // read with ViewType::read
  CollectionViewConfig config;      // read with CollectionViewConfig::decode
  std::string sortKey;              // order of the views in the tab strip
  std::optional<Time> deletedAt;
  Time updatedAt{};  // views have no creation time
  std::string hlc;

  friend bool operator==(const CollectionView&, const CollectionView&) = default;
};

}  // namespace vellumo
