// HomeSettings: what the home screen shows.
#pragma once

#include <vector>

namespace vellumo {

// Stored by name ("search", "map"), in this order.
enum class HomeBarAction { search, map };

struct HomeSettings {
  bool showRecent = true;
  // In order, without repeats.
  std::vector<HomeBarAction> barActions = {HomeBarAction::search, HomeBarAction::map};
  bool operator==(const HomeSettings&) const = default;
};

}  // namespace vellumo
