/*
 * Derives a new filter set from an existing one, which stays unchanged.
 */
#include "graph/graph_data.h"

namespace vellumo {

MapFilters MapFilters::copyWith(const Changes& changes) const {
  MapFilters next = *this;
  next.entries = changes.entries.value_or(entries);
  next.relations = changes.relations.value_or(relations);
  next.hierarchy = changes.hierarchy.value_or(hierarchy);
  next.unconnected = changes.unconnected.value_or(unconnected);
  // A plain optional could not tell clearing this filter from leaving it alone.
  if (changes.collectionUid) next.collectionUid = changes.collectionUid();
  if (changes.editedWithinDays) next.editedWithinDays = changes.editedWithinDays();
  return next;
}

}  // namespace vellumo
