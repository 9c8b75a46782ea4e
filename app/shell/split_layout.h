// SplitLayout: a tab of two or more panes described without histories — the
// (pane id, route) of every pane from left to right, the active pane and
// the relative widths. Saved tabs and recently closed tabs keep this form.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/tab_route.h"

namespace vellumo {

struct SplitLayout {
  std::vector<std::pair<std::string, TabRoute>> panes;
  int active = 0;
  // One positive number per pane; none means equal widths.
  std::optional<std::vector<double>> weights;

  // {"panes": [{"id", "location"}…], "active", then "weights" when set.
  nlohmann::ordered_json toJson() const;
  // Stored data is untrusted: panes without a usable id or a page or
  // collection location, repeated ids and repeated places are dropped; fewer
  // than two kept panes give none. An "active" that names no kept pane gives
  // the first; weights of the wrong count or not all positive give none.
  static std::optional<SplitLayout> fromJson(const nlohmann::json& value);

  bool operator==(const SplitLayout&) const = default;
};

}  // namespace vellumo
