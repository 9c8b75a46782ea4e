// CollectionViewState: what the collection screen shows, as one immutable
// value: the collection page, its schema, the view asked for, the last query
// result, the search text, folded groups, the slow-loading flag, the last
// notice, the templates and the ancestors.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/collections/collection_schema.h"
#include "store/collections/entry_query_service.h"
#include "store/pages/page.h"

namespace vellumo {

enum class CollectionStatus { loading, ready, notFound, error };

enum class CollectionNoticeKind { failed, viewDeleted, lastView };

// The screen shows each notice once, by id; ids count up from 1 per holder.
struct CollectionNotice {
  int id = 0;
  CollectionNoticeKind kind = CollectionNoticeKind::failed;
  std::optional<std::string> viewUid;  // the deleted view, for viewDeleted
  friend bool operator==(const CollectionNotice&, const CollectionNotice&) = default;
};

struct CollectionViewState {
  CollectionStatus status = CollectionStatus::loading;
  std::optional<Page> collection;
  CollectionSchema schema;
  // The view asked for; after a load, the view actually shown.
  std::optional<std::string> requestedViewUid;
  // The last query result: shared by the states that show the same rows,
  // never changed once shown. States compare it by value.
  std::shared_ptr<const EntryQueryResult> result;
  // None while the search is closed; empty while open and empty.
  std::optional<std::string> searchText;
  std::set<std::string> collapsedGroups;
  bool slowLoading = false;
  std::optional<CollectionNotice> notice;
  std::vector<Page> templates;
  std::vector<Page> ancestors;  // root first

  // The view requestedViewUid names, else the first view, else null. Lives
  // as long as this state's schema.
  const CollectionView* activeView() const;
  // The collection is in the trash: the screen changes nothing.
  bool isTrashed() const { return collection && collection->isTrashed(); }

  friend bool operator==(const CollectionViewState& a, const CollectionViewState& b);
};

}  // namespace vellumo
