/*
 * Expresses one set of search restrictions in two ways: toSql as a condition for a statement that
 * names the pages table p, and admits as a test on a page in memory. Both take an empty kind list,
 * an absent collection or an absent time as no restriction. Collection and time travel as bound
 * arguments, while the kind conditions are fixed text.
 */
#include "search/search_filters.h"

#include <algorithm>

namespace vellumo {

namespace {

constexpr std::size_t kAllKinds = 3;

const char* kindCondition(SearchKind kind) {
  switch (kind) {
    case SearchKind::page:
      return "(p.kind = 'page' AND p.collection_uid IS NULL)";
    case SearchKind::entry:
      return "p.collection_uid IS NOT NULL";
    case SearchKind::collection:
      return "p.kind = 'collection'";
  }
  return "0";
}

}  // namespace

const char* SearchKinds::name(SearchKind kind) {
  switch (kind) {
    case SearchKind::page:
      return "page";
    case SearchKind::entry:
      return "entry";
    case SearchKind::collection:
      return "collection";
  }
  return "page";
}

SearchKind SearchKinds::of(const Page& page) {
  if (page.isCollection()) return SearchKind::collection;
  return page.collectionUid ? SearchKind::entry : SearchKind::page;
}

void SearchFilters::addKind(SearchKind kind) {
  // Duplicates would mislead toSql, which compares the list's size with kAllKinds: page held three
  // times would count as all kinds.
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
}

std::pair<std::string, SqlArgs> SearchFilters::toSql() const {
  std::string sql = "p.trashed_at IS NULL AND p.is_template = 0";
  SqlArgs args;
  if (!includeArchived) sql += " AND p.archived_at IS NULL";
  if (!kinds.empty() && kinds.size() < kAllKinds) {
    // The brackets are needed because AND binds tighter than OR in SQL.
    sql += " AND (";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (i > 0) sql += " OR ";
      sql += kindCondition(kinds[i]);
    }
    sql += ")";
  }
  if (collectionUid) {
    // Each placeholder and its argument are added together, which keeps their order the same.
    sql += " AND p.collection_uid = ?";
    args.emplace_back(*collectionUid);
  }
  if (editedSince) {
    sql += " AND p.edited_at >= ?";
    args.emplace_back(static_cast<std::int64_t>(editedSince->time_since_epoch().count()));
  }
  return {std::move(sql), std::move(args)};
}

bool SearchFilters::admits(const Page& page) const {
  if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), SearchKinds::of(page)) == kinds.end()) return false;
  // A page outside any collection has no uid and so differs from the one asked for.
  if (collectionUid && page.collectionUid != collectionUid) return false;
  if (editedSince && page.editedAt < *editedSince) return false;
  return true;
}

}  // namespace vellumo
