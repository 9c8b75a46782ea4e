// Opening the quick search: nothing while the app is locked or while a
// command palette is open; otherwise the search palette over the window,
// with a fresh search controller that is sent SearchOpened at once and
// lives as long as the palette's route.
#pragma once

#include <QtWidgets/QWidget>

#include "search/ui/search_palette.h"

namespace vellumo {

class Clock;
class SearchSource;
class TimerSource;

struct SearchPaletteOpener {
  // All must outlive every palette opened.
  SearchSource& source;
  RecentSearches& recent;
  const Clock& clock;
  TimerSource& timers;
  // What the palette is given; its controller is filled in at each opening.
  std::function<SearchPaletteDeps(SearchController& controller)> deps;

  // True when a palette was opened.
  bool open(QWidget* context, bool locked) const;
};

}  // namespace vellumo
