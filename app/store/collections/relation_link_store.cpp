/*
 * Writes relation links as rows of relation_links and hands the uid of each changed row to the
 * store context, which passes the change on to sync. A write runs its SQL first and then enqueues
 * or tombstones the uid. That uid is derived from the three key columns, so insert and delete
 * arrive at the same one without reading the row. The reads are static because they report nothing
 * and need no context.
 */
#include "store/collections/relation_link_store.h"

#include "store/collections/collection_rows.h"
#include "store/engine/db_time.h"
#include "store/engine/derived_uid.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

// The conflict target is the whole key, so adding the same link twice leaves one row with the
// later sort key, time and hlc.
constexpr const char* kUpsertLink =
    "INSERT INTO relation_links (from_page_uid, property_uid, to_page_uid, sort_key, updated_at, hlc, uid) "
    "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(from_page_uid, property_uid, to_page_uid) DO UPDATE SET "
    "sort_key = excluded.sort_key, updated_at = excluded.updated_at, hlc = excluded.hlc, uid = excluded.uid";
constexpr const char* kDeleteLink =
    "DELETE FROM relation_links WHERE from_page_uid = ? AND property_uid = ? AND to_page_uid = ?";
// The target uid breaks ties between equal sort keys, so links keep the same order from one read
// to the next.
constexpr const char* kLinksOf =
    "SELECT * FROM relation_links WHERE from_page_uid = ? AND property_uid = ? ORDER BY sort_key, to_page_uid";
// Completed with the placeholders of a slice and the tail.
constexpr const char* kLinksFrom = "SELECT * FROM relation_links WHERE from_page_uid IN (";
constexpr const char* kLinksFromTail = ") ORDER BY sort_key, to_page_uid";

std::vector<RelationLink> readLinks(const SqlRows& rows) {
  return CollectionRows::readAll<RelationLinkRow>(rows, CollectionRows::toLink);
}

}  // namespace

void RelationLinkStore::insert(SqlSession& session, const RelationLink& link) const {
  std::string uid = DerivedUid::relationLink(link.fromPageUid, link.propertyUid, link.toPageUid);
  session.execute(kUpsertLink, {link.fromPageUid, link.propertyUid, link.toPageUid, link.sortKey,
                            DbTime::toMillis(link.updatedAt), link.hlc, uid});
  context_.enqueue(session, kEntity, {std::move(uid)});
}

bool RelationLinkStore::deleteRelationLink(SqlSession& session, const std::string& fromPageUid, const std::string& propertyUid,
                               const std::string& toPageUid) const {
  // The connection's running change count tells whether the delete hit a row. If it stays the
  // same, no link matched, and returning early keeps a tombstone from being recorded for a link
  // that was not there.
  const std::int64_t before = session.totalChanges();
  session.execute(kDeleteLink, {fromPageUid, propertyUid, toPageUid});
  if (session.totalChanges() == before) return false;
  context_.tombstone(session, kEntity, {DerivedUid::relationLink(fromPageUid, propertyUid, toPageUid)});
  return true;
}

std::vector<RelationLink> RelationLinkStore::relationLinksOf(SqlSession& session, const std::string& fromPageUid,
                                                     const std::string& propertyUid) {
  return readLinks(session.select(kLinksOf, {fromPageUid, propertyUid}));
}

std::vector<RelationLink> RelationLinkStore::relationLinksFrom(SqlSession& session, const std::vector<std::string>& pageUids) {
  return CollectionRows::readInSlices<RelationLinkRow>(session, kLinksFrom, kLinksFromTail, pageUids,
                                                       CollectionRows::toLink);
}

}  // namespace vellumo
