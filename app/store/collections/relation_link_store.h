// RelationLinkStore: the table-level reads and writes of relation links.
//
// A link is keyed by (from page, property, to page) and carries the derived
// uid that sync finds it by. Runs on the database worker inside the caller's
// unit of work.
#pragma once

#include <string>
#include <vector>

#include "model/collections/relation_link.h"

namespace vellumo {

class SqlSession;
class StoreContext;

class RelationLinkStore {
 public:
  static constexpr const char* kEntity = "relation_link";

  // Borrows `context`, which must outlive this object.
  explicit RelationLinkStore(const StoreContext& context) : context_(context) {}
  RelationLinkStore(const RelationLinkStore&) = delete;
  RelationLinkStore& operator=(const RelationLinkStore&) = delete;

  // Inserts the link or rewrites every column of the existing one, then
  // reports its derived uid. The caller has stamped updatedAt and hlc.
  void insert(SqlSession& session, const RelationLink& link) const;
  // Deletes the link; only when there was one, tombstones its derived uid.
  // Answers whether a row went.
  bool deleteRelationLink(SqlSession& session, const std::string& fromPageUid, const std::string& propertyUid,
              const std::string& toPageUid) const;

  // The links from the page through the property, by sort key, then target.
  static std::vector<RelationLink> relationLinksOf(SqlSession& session, const std::string& fromPageUid,
                                           const std::string& propertyUid);
  // Every link from the pages: each page once, in slices of 500, ordered by
  // sort key, then target, within a slice.
  static std::vector<RelationLink> relationLinksFrom(SqlSession& session, const std::vector<std::string>& pageUids);

 private:
  const StoreContext& context_;
};

}  // namespace vellumo
