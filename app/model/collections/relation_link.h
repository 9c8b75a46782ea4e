// RelationLink: one link of a relation value (a relation_links row): from
// an entry, through a relation property, to a target page.
#pragma once

#include <chrono>
#include <string>

namespace vellumo {

struct RelationLink {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string fromPageUid;
  std::string propertyUid;
  std::string toPageUid;
  std::string sortKey;  // the order of the targets within one entry's value
  Time updatedAt{};
  std::string hlc;

  // Orders links by sort key alone, comparing the texts by code units;
  // links with equal keys are left in the order they came.
  static bool compareBySortKey(const RelationLink& a, const RelationLink& b) { return a.sortKey < b.sortKey; }

  friend bool operator==(const RelationLink&, const RelationLink&) = default;
};

}  // namespace vellumo
