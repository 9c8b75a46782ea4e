// The map list's rows for assistive technology: the rows are painted, so
// the widget that paints them is given a list interface whose children are
// one button per row, labelled with the page's title (and, for top rows,
// its connection count), reporting whether it is expanded and whether it is
// the cursor row; pressing one moves the cursor there and opens its page.
#pragma once

#include <QString>

namespace vellumo {

class MapListModel;
class MapListView;
struct MapCatalogues;

QString mapListRowLabel(const MapListModel& model, int row, const MapCatalogues& texts);

// The object name of the widget that paints the rows, inside a MapListView.
inline constexpr const char* kMapListRowsName = "map-list";

// Lets such widgets answer as the list above (once per process).
void enableMapListAccessibility();

}  // namespace vellumo
