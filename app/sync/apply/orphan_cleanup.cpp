/*
 * Removes, one level at a time, the records left below deleted parents, and moves certain unsent
 * pages to the top level instead. tombstoneOrphans takes the deleted parents from the applier and
 * feeds them to runPass; the children deleted there that can themselves be parents are the input
 * of the next pass. Counts and effects add up over the passes in one Result. Each removal or move
 * is stamped and queued in the same transaction as its write.
 */
#include "sync/apply/orphan_cleanup.h"

#include "platform/clock.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_store.h"
#include "store/sort_key/sort_key.h"
#include "sync/apply/remote_writes.h"
#include "sync/apply/sync_applier.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_log.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

constexpr const char* kPageEntity = "page";
constexpr const char* kPageLinks = "SELECT parent_uid, collection_uid FROM pages WHERE uid = ?";
// A page moved to the top level; an entry of a deleted collection also
// stops being an entry (and a template of it).
constexpr const char* kMoveToTop =
    "UPDATE pages SET parent_uid = NULL, sort_key = ?, updated_at = ?, hlc = ? WHERE uid = ?";
// Takes its arguments in the same order as kMoveToTop (sort key, time, stamp, uid), so rescuePage
// can pass one list to either.
constexpr const char* kMoveEntryToTop =
    "UPDATE pages SET parent_uid = NULL, sort_key = ?, collection_uid = NULL, is_template = 0, updated_at = ?, "
    "hlc = ? WHERE uid = ?";

// A null uid, meaning the page has no such link, counts as not held.
bool holds(const TouchedRecords& records, const std::string& entity, const std::optional<std::string>& uid) {
  if (!uid) return false;
  const auto found = records.find(entity);
  return found != records.end() && found->second.contains(*uid);
}

}  // namespace

OrphanCleanup::Result OrphanCleanup::tombstoneOrphans(SqlSession& session) {
  Result result;
  TouchedRecords deleted = applier_.drainTouched();
  while (!deleted.empty()) {
    try {
      // `deleted` is replaced only after the pass has committed. If the transaction throws, it
      // still names the parents of the failed pass, which the handler below hands back.
      deleted = session.transaction([&](SqlSession& s) { return runPass(s, deleted, result); });
    } catch (...) {
      // drainTouched emptied the applier's set, so without this the parents would be forgotten and
      // their children would stay. Levels committed by earlier passes are not repeated.
      for (const auto& [entity, uids] : deleted) {
        for (const std::string& uid : uids) applier_.touch(entity, uid);
      }
      throw;
    }
  }
  if (result.tombstoned > 0) SyncLog::log("orphans_tombstoned", {{"records", std::to_string(result.tombstoned)}});
  return result;
}

// Handles the direct children of `deleted`. If page A was deleted and holds subpage B with a block
// C, one pass removes B, the next removes C, and a further one finds no children and ends the
// loop.
TouchedRecords OrphanCleanup::runPass(SqlSession& session, const TouchedRecords& deleted, Result& result) {
  TouchedRecords next;
  std::set<std::string> unsentPages;
  // The outbox is read when the first child page turns up, and at most once per pass.
  bool unsentRead = false;
  for (SyncRecordAdapter* adapter : adapters_.all()) {
    for (const SyncReference& parent : adapter->parents()) {
      const auto parents = deleted.find(parent.entity);
      if (parents == deleted.end() || parents->second.empty()) continue;
      const std::vector<std::string> uids(parents->second.begin(), parents->second.end());
      for (const std::string& child : adapter->uidsReferencing(session, parent.field, uids)) {
        const std::optional<LocalStamp> local = adapter->localStamp(session, child);
        // Skips a child that is already gone, which would otherwise be stamped, queued and counted
        // again.
        if (!local || local->deleted) continue;
        if (adapter->entity() == kPageEntity) {
          if (!unsentRead) {
            unsentPages = store_.outboxUids(session, kPageEntity);
            unsentRead = true;
          }
          // A rescued page is not added to `next`, so later passes do not descend into it.
          if (unsentPages.contains(child) && rescuePage(session, child, deleted)) {
            ++result.rescued;
            unsentPages.erase(child);
            continue;
          }
        }
        adapter->applyRemote(session, result.effects, child, true, clock_.nextStamp(), std::nullopt);
        outbox_.enqueue(session, adapter->entity(), child);
        next[adapter->entity()].insert(child);
        ++result.tombstoned;
      }
    }
  }
  RemoteWrites::flushPageEdits(session, result.effects);
  // Only parents have children: the other entities end here.
  std::erase_if(next, [&](const auto& entry) {
    for (const SyncRecordAdapter* adapter : adapters_.all()) {
      for (const SyncReference& parent : adapter->parents()) {
        if (parent.entity == entry.first) return false;
      }
    }
    return true;
  });
  return next;
}

bool OrphanCleanup::rescuePage(SqlSession& session, const std::string& uid, const TouchedRecords& deleted) {
  const SqlRows rows = session.select(kPageLinks, {uid});
  if (rows.empty()) return false;
  const std::optional<std::string> parentUid = rows.front().optionalText("parent_uid");
  const std::optional<std::string> collectionUid = rows.front().optionalText("collection_uid");
  // Only a page whose own parent or collection went is moved; one reached
  // through a surviving parent has nothing to fear.
  if (!holds(deleted, kPageEntity, parentUid) && !holds(deleted, kPageEntity, collectionUid)) return false;
  // Losing the collection clears both links, even if the parent page survives; losing only the
  // parent keeps the page in its collection.
  const bool leavesCollection = holds(deleted, kPageEntity, collectionUid);
  const std::optional<std::string> lastTop = PageStore::maxSiblingSortKey(session, std::nullopt);
  // An open upper end puts the key after the last top-level page; without any such page both ends
  // are open.
  const std::string key = SortKey::between(lastTop, std::nullopt);
  session.execute(leavesCollection ? kMoveEntryToTop : kMoveToTop, {key, time_.nowMs(), clock_.nextStamp(), uid});
  outbox_.enqueue(session, kPageEntity, uid);
  return true;
}

}  // namespace vellumo
