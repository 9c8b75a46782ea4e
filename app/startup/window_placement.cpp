#include "startup/window_placement.h"

namespace vellumo {

WindowPlacement WindowPlacement::choose(const std::optional<TyWindowBounds>& saved,
                                        const std::vector<TyRect>& workAreas) {
  if (saved && saved->isVisibleOn(workAreas)) return {saved->rect, saved->maximized};
  // Centred on the first display's work area; with none known, at the origin.
  const TyRect area = workAreas.empty() ? TyRect{0, 0, kDefaultWidth, kDefaultHeight} : workAreas.front();
  const double left = area.left + (area.width() - kDefaultWidth) / 2;
  const double top = area.top + (area.height() - kDefaultHeight) / 2;
  return {{left, top, left + kDefaultWidth, top + kDefaultHeight}, false};
}

}  // namespace vellumo
