// OpenBeside: whether a page can open in a new pane beside the current one.
#pragma once

#include <optional>

namespace vellumo {

enum class OpenBesideBlock { notBesidePage, noRoom };

// What the rule reads of the workspace's tabs.
struct BesideWorkspace {
  enum class Destination { newTab, page, other };  // other: map, trash, archive, recent pages

  bool hasActiveTab = false;
  bool showsPage = false;  // one of the active tab's panes shows the page
  Destination activeDestination = Destination::newTab;
  int paneCount = 1;
  double paneAreaWidth = 0;  // logical points
};

struct OpenBeside {
  static constexpr double kMinPaneWidth = 320;

  // None when the page can open beside the current one.
  static std::optional<OpenBesideBlock> blockReason(const BesideWorkspace& workspace);
};

}  // namespace vellumo
