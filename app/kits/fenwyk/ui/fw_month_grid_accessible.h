// Assistive technology's view of the month grid: the grid is a group named
// by the month title and holds one pressable node per painted day cell.
//
// A day's node is a button named by the full date in the calendar's locale
// ("Tuesday, March 10"), selected when it is the selected day, described as
// "Today" (the kit's text) on today's date, unavailable while the calendar
// has no selection callback, and its press action taps the day. Only the
// grid being shown is in the tree, never one sliding out.
#pragma once
#include <QtCore/QDate>

namespace vellumo::kits {

class FwMonthGridView;

struct FwMonthGridAccessible {
  // Makes the grid's interface the one Qt hands out; once per process.
  static void install();
  // Tells assistive technology what changed with a rebuild of the grid.
  static void announce(FwMonthGridView* grid, bool monthChanged, QDate oldSelected, QDate newSelected);
};

}  // namespace vellumo::kits
