// PageSuggestion: one page the page-link menu offers.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellumo {

struct PageSuggestion {
  std::string uid;
  std::string title;                    // as stored, may be empty
  std::optional<std::string> icon;      // the page's icon value
  std::vector<std::string> ancestorTitles;  // root first
  friend bool operator==(const PageSuggestion&, const PageSuggestion&) = default;
};

}  // namespace vellumo
