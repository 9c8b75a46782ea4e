// LinkedPage: one target page of a relation value.
#pragma once

#include <optional>
#include <string>

namespace vellumo {

struct LinkedPage {
  std::string uid;
  std::string title;
  std::optional<std::string> icon;  // the page's icon value, or none
  bool archived = false;            // the target page has an archive time

  friend bool operator==(const LinkedPage&, const LinkedPage&) = default;
};

}  // namespace vellumo
