#include "search/search_state.h"

#include <QtCore/QDateTime>

namespace vellumo {

namespace {

// Local midnight `daysBack` days before the local day of `now`.
Page::Time localMidnight(Clock::TimePoint now, int daysBack) {
  // Local time as the process sees it now (it follows TZ), and QDate
  // arithmetic, so a day with a clock change still starts at its midnight.
  const QDate today = QDateTime::fromMSecsSinceEpoch(now.time_since_epoch().count()).date();
  const QDateTime start = today.addDays(-daysBack).startOfDay();
  return Page::Time(std::chrono::milliseconds(start.toMSecsSinceEpoch()));
}

}  // namespace

int SearchState::activeFilterCount() const {
  return (kind ? 1 : 0) + (collection ? 1 : 0) + (edited != SearchEdited::any ? 1 : 0) + (includeArchived ? 1 : 0);
}

SearchFilters SearchState::toFilters(Clock::TimePoint now) const {
  SearchFilters filters;
  if (collection) {
    filters.addKind(SearchKind::entry);
    filters.collectionUid = collection->uid;
  } else if (kind) {
    filters.addKind(*kind);
  }
  switch (edited) {
    case SearchEdited::any:
      break;
    case SearchEdited::today:
      filters.editedSince = localMidnight(now, 0);
      break;
    case SearchEdited::last7:
      filters.editedSince = localMidnight(now, 6);
      break;
    case SearchEdited::last30:
      filters.editedSince = localMidnight(now, 29);
      break;
  }
  filters.includeArchived = includeArchived;
  return filters;
}

const char* searchEditedName(SearchEdited edited) {
  switch (edited) {
    case SearchEdited::any:
      return "any";
    case SearchEdited::today:
      return "today";
    case SearchEdited::last7:
      return "last7";
    case SearchEdited::last30:
      return "last30";
  }
  return "any";
}

const char* searchStatusName(SearchStatus status) {
  switch (status) {
    case SearchStatus::idle:
      return "idle";
    case SearchStatus::loading:
      return "loading";
    case SearchStatus::ready:
      return "ready";
    case SearchStatus::error:
      return "error";
  }
  return "idle";
}

}  // namespace vellumo
