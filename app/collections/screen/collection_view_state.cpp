/*
 * Picks the view a state shows and decides whether two states are equal, comparing schemas and
 * results by content.
 */
#include "collections/screen/collection_view_state.h"

namespace vellumo {
namespace {

bool sameSchema(const CollectionSchema& a, const CollectionSchema& b) {
  return a.properties() == b.properties() && a.options() == b.options() && a.views() == b.views();
}

// Two null pointers or one shared result match at once; rows are compared only when both sides
// hold separate results, and null never equals a result.
bool sameResult(const std::shared_ptr<const EntryQueryResult>& a, const std::shared_ptr<const EntryQueryResult>& b) {
  return a == b || (a && b && *a == *b);
}

}  // namespace

const CollectionView* CollectionViewState::activeView() const {
  const auto& views = schema.views();
  // A requested uid the schema does not contain falls through to the first view.
  if (requestedViewUid) {
    for (const auto& view : views) {
      if (view.uid == *requestedViewUid) return &view;
    }
  }
  return views.empty() ? nullptr : &views.front();
}

bool operator==(const CollectionViewState& a, const CollectionViewState& b) {
  return a.status == b.status && a.collection == b.collection && sameSchema(a.schema, b.schema) &&
         a.requestedViewUid == b.requestedViewUid && sameResult(a.result, b.result) && a.searchText == b.searchText &&
         a.collapsedGroups == b.collapsedGroups && a.slowLoading == b.slowLoading && a.notice == b.notice &&
         a.templates == b.templates && a.ancestors == b.ancestors;
}

}  // namespace vellumo
