// SearchKind and SearchFilters: what one search is restricted to.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/engine/sql_value.h"
#include "store/pages/page.h"

namespace vellumo {

// In this order; the value names are the text form ("SearchKind.page").
enum class SearchKind { page, entry, collection };

struct SearchKinds {
  static const char* name(SearchKind kind);  // "page", "entry", "collection"
  // collection for a collection page, page for a page outside any
  // collection, entry otherwise.
  static SearchKind of(const Page& page);
};

struct SearchFilters {
  std::vector<SearchKind> kinds;  // a set kept in insertion order; empty: every kind
  std::optional<std::string> collectionUid;
  std::optional<Page::Time> editedSince;
  bool includeArchived = false;

  // Adds `kind` unless it is already there.
  void addKind(SearchKind kind);

  // The condition over the pages table aliased p, and its arguments in
  // order (the collection uid, then the time in epoch ms, as present).
  // Trashed pages and templates are always left out; archived pages unless
  // included. One or two kinds add their alternatives; zero or all three
  // add nothing.
  std::pair<std::string, SqlArgs> toSql() const;
  // The in-memory counterpart for the kind, collection and time filters;
  // the trashed, template and archived rules are left to the SQL.
  bool admits(const Page& page) const;

  friend bool operator==(const SearchFilters&, const SearchFilters&) = default;
};

}  // namespace vellumo
