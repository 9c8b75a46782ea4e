// ScrollingSettings: what hides while the user scrolls a page.
#pragma once

namespace vellumo {

struct ScrollingSettings {
  bool hideFloatingButtons = false;
  bool hideAppBar = false;
  bool operator==(const ScrollingSettings&) const = default;
};

}  // namespace vellumo
