/*
 * Writes a split to JSON and reads it back. Reading drops unusable panes one by one instead of
 * rejecting the whole layout, and records where each surviving pane stood in the stored list. The
 * active index and the weights refer to stored positions, so both are translated through that
 * record.
 */
#include "shell/split_layout.h"

#include <cmath>
#include <set>
#include <unordered_set>

namespace vellumo {

nlohmann::ordered_json SplitLayout::toJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [id, route] : panes) {
    nlohmann::ordered_json pane;
    pane["id"] = id;
    pane["location"] = route.toJson();
    list.push_back(std::move(pane));
  }
  nlohmann::ordered_json json;
  json["panes"] = std::move(list);
  json["active"] = active;
  // The key is left out when there are no weights; fromJson() then leaves them unset.
  if (weights) json["weights"] = *weights;
  return json;
}

std::optional<SplitLayout> SplitLayout::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto storedPanes = value.find("panes");
  if (storedPanes == value.end() || !storedPanes->is_array()) return std::nullopt;

  SplitLayout split;
  std::vector<std::size_t> storedPositions;
  std::set<std::string> seenIds;
  std::unordered_set<TabRoute> keptPlaces;
  for (std::size_t position = 0; position < storedPanes->size(); ++position) {
    const auto& entry = (*storedPanes)[position];
    if (!entry.is_object()) continue;
    const auto id = entry.find("id");
    if (id == entry.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
    const auto location = entry.find("location");
    const auto route = location == entry.end() ? std::nullopt : TabRoute::fromJson(*location);
    if (!route || !route->isPageOrCollection()) continue;
    // An id counts as seen from here on, even when its place repeats.
    if (!seenIds.insert(id->get<std::string>()).second) continue;
    // For stored panes (a, X), (b, X), (b, Y) only the first survives: the second repeats place X,
    // and the third repeats id b although b was never kept.
    if (!keptPlaces.insert(route->normalized()).second) continue;
    split.panes.emplace_back(id->get<std::string>(), *route);
    storedPositions.push_back(position);
  }
  // A split needs two panes, so fewer survivors give no layout at all.
  if (split.panes.size() < 2) return std::nullopt;

  const auto active = value.find("active");
  if (active != value.end() && active->is_number_integer()) {
    const auto stored = active->get<long long>();
    // If position 1 of four was dropped, storedPositions is {0, 2, 3}: a stored active of 2
    // becomes 1, while a stored 1 matches nothing and leaves the default.
    for (std::size_t kept = 0; kept < storedPositions.size(); ++kept) {
      if (stored >= 0 && std::size_t(stored) == storedPositions[kept]) split.active = int(kept);
    }
  }

  const auto weights = value.find("weights");
  // Compared with the stored panes, not the kept ones, because weights are indexed by stored
  // position. One bad weight discards them all, but the panes stay.
  if (weights != value.end() && weights->is_array() && weights->size() == storedPanes->size()) {
    bool usable = true;
    for (const auto& weight : *weights) {
      // is_number() must come first: get<double>() throws on a string or null.
      usable = usable && weight.is_number() && weight.get<double>() > 0 && std::isfinite(weight.get<double>());
    }
    if (usable) {
      std::vector<double> kept;
      // Weights are copied as stored, not rescaled: {1, 2, 3} without position 1 gives {1, 3}.
      for (const std::size_t position : storedPositions) kept.push_back((*weights)[position].get<double>());
      split.weights = std::move(kept);
    }
  }
  return split;
}

}  // namespace vellumo
