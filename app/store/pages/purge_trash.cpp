#include "store/pages/purge_trash.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/detached_task.h"
#include "store/write/attachment_names.h"
#include "store/write/attachment_store.h"
#include "store/write/attachment_sweep.h"
#include "store/engine/chunked.h"
#include "store/engine/meta_store.h"
#include "store/pages/collection_schema_purge.h"
#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_store.h"
#include "store/write/purge_cutoff.h"
#include "store/sort_key/sort_key.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

constexpr const char* kExpiredRoots =
    "SELECT uid FROM pages WHERE trashed_at IS NOT NULL AND trash_root_uid = uid AND trashed_at < ?";

// Each statement is completed with the placeholders of one slice of page
// uids ("…)"); the relation-link delete takes the slice twice.
// The session reports each statement's changed table to the watched
// queries; the full-text deletes change nothing a query watches.
struct ChunkDelete {
  const char* head;
  enum Args { pageUids, pageUidsTwice, readingPositionKeys } args = pageUids;
  bool subselect = false;  // the list sits inside "(SELECT id ... IN (…))"
};
constexpr ChunkDelete kDeletes[] = {
    {"DELETE FROM search_words WHERE rowid IN (SELECT id FROM search_rows WHERE page_uid IN (", ChunkDelete::pageUids,
     true},
    {"DELETE FROM search_grams WHERE rowid IN (SELECT id FROM search_rows WHERE page_uid IN (", ChunkDelete::pageUids,
     true},
    {"DELETE FROM search_shorts WHERE rowid IN (SELECT id FROM search_rows WHERE page_uid IN (", ChunkDelete::pageUids,
     true},
    {"DELETE FROM search_titles WHERE rowid IN (SELECT id FROM search_rows WHERE page_uid IN (", ChunkDelete::pageUids,
     true},
    {"DELETE FROM search_rows WHERE page_uid IN ("},
    {"DELETE FROM blocks WHERE page_uid IN ("},
    {"DELETE FROM links WHERE source_page_uid IN ("},
    {"DELETE FROM property_values WHERE page_uid IN ("},
    {"DELETE FROM relation_links WHERE from_page_uid IN (", ChunkDelete::pageUidsTwice},
    {"DELETE FROM attachments WHERE page_uid IN ("},
    {"DELETE FROM page_visits WHERE page_uid IN ("},
    {"DELETE FROM meta WHERE \"key\" IN (", ChunkDelete::readingPositionKeys},
    {"DELETE FROM pages WHERE uid IN ("},
};

std::string deleteSql(const ChunkDelete& d, std::size_t count) {
  const std::string list = placeholders(count);
  std::string sql = d.head + list + ")";
  if (d.args == ChunkDelete::pageUidsTwice) sql += " OR to_page_uid IN (" + list + ")";
  if (d.subselect) sql += ")";
  return sql;
}

// Holds the sweep until it has finished.
QCoro::Task<void> runSweep(std::shared_ptr<AttachmentSweep> sweep, std::set<std::string> names) {
  auto task = sweep->sweepNames(std::move(names));
  co_await std::move(task);
}

}  // namespace

QCoro::Task<void> PurgeTrash::call(std::vector<std::string> rootUids) {
  return unitOfWork_.runLabelled(page_labels::kTrash, [this, rootUids = std::move(rootUids)](SqlSession& session) {
    purgeRoots(session, rootUids);
  });
}

QCoro::Task<int> PurgeTrash::purgeExpired() {
  const std::int64_t cutoff = purgeCutoffMs(clock_);
  auto task = unitOfWork_.runLabelled(page_labels::kTrash, [this, cutoff](SqlSession& session) {
    std::vector<std::string> roots;
    for (const SqlRow& row : session.select(kExpiredRoots, {cutoff})) roots.push_back(row.text("uid"));
    // Nothing expired: nothing is written and no sweep starts.
    if (!roots.empty()) purgeRoots(session, roots);
    return static_cast<int>(roots.size());
  });
  const int purged = co_await std::move(task);
  co_return purged;
}

void PurgeTrash::purgeRoots(SqlSession& session, const std::vector<std::string>& rootUids) const {
  std::vector<std::string> groupUids;
  std::unordered_set<std::string> seen;
  for (const std::string& root : distinctUids(rootUids)) {
    for (const Page& p : pages_.trashGroup(session, root)) {
      if (seen.insert(p.uid).second) groupUids.push_back(p.uid);
    }
  }
  // Descendants go too, but only those in the trash themselves, reached
  // through pages that go: a live page below a trashed one (added later,
  // perhaps by another device) was never put in the trash, and deleting it
  // would delete it on every device. It moves to the top level instead, and
  // what lies below it stays with it.
  std::vector<std::string> descendantUids;
  for (const std::string& uid : groupUids) {
    for (std::string& d : pages_.subtreeOf(session, uid)) {
      if (!seen.contains(d)) descendantUids.push_back(std::move(d));
    }
  }
  std::unordered_map<std::string, std::vector<Page>> childrenOf;
  for (Page& p : pages_.byUids(session, descendantUids)) {
    if (p.parentUid) childrenOf[*p.parentUid].push_back(std::move(p));
  }
  std::vector<std::string> purgeSet = groupUids;
  std::vector<Page> live;
  for (std::size_t next = 0; next < purgeSet.size(); ++next) {
    const auto children = childrenOf.find(purgeSet[next]);
    if (children == childrenOf.end()) continue;
    for (Page& child : children->second) {
      if (!seen.insert(child.uid).second) continue;
      if (child.isTrashed()) {
        purgeSet.push_back(child.uid);
      } else {
        live.push_back(std::move(child));
      }
    }
  }
  const std::unordered_set<std::string> purged(purgeSet.begin(), purgeSet.end());
  std::vector<Page> rescued;
  std::optional<std::string> lastTopKey = PageStore::maxSiblingSortKey(session, std::nullopt);
  for (const Page& p : live) {
    lastTopKey = SortKey::between(lastTopKey, std::nullopt);
    Page moved = p.copyWith({.sortKey = *lastTopKey, .parentUid = Set<std::string>(std::nullopt)});
    // An entry whose collection goes stops being an entry: a page at the
    // top level cannot belong to a collection that no longer exists.
    if (moved.collectionUid && purged.contains(*moved.collectionUid)) {
      moved.collectionUid.reset();
      moved.isTemplate = false;
    }
    rescued.push_back(std::move(moved));
  }
  pages_.saveAll(session, rescued);

  // Only the files of the purged pages' own rows may go: a row nothing
  // refers to elsewhere (an image removed a moment ago) still backs an undo,
  // and the general orphan cleanup is left to maintenance. A file that
  // another row shares stays; the sweep checks that after the commit.
  std::set<std::string> names = AttachmentNames::ofPages(session, purgeSet);
  purgePagesAndSchemas(session, purgeSet);
  if (names.empty()) return;
  Transactions::afterCommit(session, [sweep = sweep_, names = std::move(names)] {
    startDetached(runSweep(sweep, names), "attachments");
  });
}

void PurgeTrash::purgePagesAndSchemas(SqlSession& session, const std::vector<std::string>& uids) const {
  if (uids.empty()) return;
  std::vector<std::string> collections;
  for (const Page& p : pages_.byUids(session, uids)) {
    if (p.isCollection()) collections.push_back(p.uid);
  }
  if (!collections.empty()) schemas_.purgeCollectionSchema(session, collections);
  purgePages(session, uids);
}

void PurgeTrash::purgePages(SqlSession& session, const std::vector<std::string>& uids) const {
  context_.tombstone(session, "block", StoreContext::uidsWhereIn(session, "blocks", "page_uid", uids));
  context_.tombstone(session, "property_value", StoreContext::uidsWhereIn(session, "property_values", "page_uid", uids));
  std::vector<std::string> relationLinks = StoreContext::uidsWhereIn(session, "relation_links", "from_page_uid", uids);
  for (std::string& uid : StoreContext::uidsWhereIn(session, "relation_links", "to_page_uid", uids)) {
    relationLinks.push_back(std::move(uid));
  }
  context_.tombstone(session, "relation_link", relationLinks);
  context_.tombstone(session, AttachmentStore::kEntity, StoreContext::uidsWhereIn(session, "attachments", "page_uid", uids));
  context_.tombstone(session, PageStore::kEntity, uids);

  for (const auto slice : chunked(uids)) {
    const SqlArgs pageArgs(slice.begin(), slice.end());
    for (const ChunkDelete& d : kDeletes) {
      SqlArgs args;
      if (d.args == ChunkDelete::readingPositionKeys) {
        for (const std::string& uid : slice) args.emplace_back(MetaStore::kPositionPrefix + uid);
      } else {
        args = pageArgs;
        if (d.args == ChunkDelete::pageUidsTwice) args.insert(args.end(), pageArgs.begin(), pageArgs.end());
      }
      session.execute(deleteSql(d, slice.size()), args);
    }
  }
}

}  // namespace vellumo
