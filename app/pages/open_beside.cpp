#include "pages/open_beside.h"

namespace vellumo {

std::optional<OpenBesideBlock> OpenBeside::blockReason(const BesideWorkspace& workspace) {
  using Destination = BesideWorkspace::Destination;
  if (!workspace.hasActiveTab || workspace.showsPage) return std::nullopt;
  switch (workspace.activeDestination) {
    case Destination::newTab:
      return std::nullopt;
    case Destination::page: {
      // Every pane keeps its minimum width, with a one-point divider between
      // two; half a point of slack absorbs rounding of the measured width.
      const int panes = workspace.paneCount;
      const double needed = (panes + 1) * kMinPaneWidth + panes;
      if (needed > workspace.paneAreaWidth + 0.5) return OpenBesideBlock::noRoom;
      return std::nullopt;
    }
    case Destination::other:
      break;
  }
  return OpenBesideBlock::notBesidePage;
}

}  // namespace vellumo
