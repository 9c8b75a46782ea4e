// PurgeTrash: deleting trash groups for good.
//
// Removes whole trash groups with everything that belongs to their pages
// (blocks, property values, relation links, attachments, visits, search
// rows, reading positions) and leaves a tombstone for every removed record
// of a synced kind, so that other devices delete it too. The stored files
// of the purged pages' attachment rows that nothing names any more are
// swept once the write has committed; other rows and files are left alone.
#pragma once

#include <QCoroTask>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/pages/trash_store.h"

namespace vellumo {

class AttachmentStore;
class AttachmentSweep;
class Clock;
class CollectionSchemaPurge;
class PageRepository;
class SqlSession;
class StoreContext;
class UnitOfWork;

class PurgeTrash final : public TrashStore {
 public:
  // Borrows every collaborator but the sweep, which must outlive this
  // object; shares the sweep.
  PurgeTrash(const PageRepository& pages, const StoreContext& context, const AttachmentStore& attachments,
             UnitOfWork& unitOfWork, const Clock& clock, const CollectionSchemaPurge& schemas,
             std::shared_ptr<AttachmentSweep> sweep)
      : pages_(pages),
        context_(context),
        attachments_(attachments),
        unitOfWork_(unitOfWork),
        clock_(clock),
        schemas_(schemas),
        sweep_(std::move(sweep)) {}
  PurgeTrash(const PurgeTrash&) = delete;
  PurgeTrash& operator=(const PurgeTrash&) = delete;

  // One "trash" unit: the groups of the given roots go, with every
  // descendant that is in the trash too and hangs below them through pages
  // that go. A live page below them (one that was never trashed, such as a
  // child another device added later) is not deleted: it moves to the top
  // level with what lies below it (an entry of a collection that goes stops
  // being an entry). A uid that roots no group adds
  // nothing. After the commit the sweep of the purged rows' files starts.
  // Completes when the write has committed.
  QCoro::Task<void> call(std::vector<std::string> rootUids);
  // The roots trashed before the purge cutoff, purged as above; answers
  // their number.
  QCoro::Task<int> purgeExpired() override;

  // Inside the caller's unit: the collections among `uids` lose their
  // schema, then the pages are purged. Nothing happens for an empty list.
  void purgePagesAndSchemas(SqlSession& session, const std::vector<std::string>& uids) const;
  // Inside the caller's unit: tombstones, then the chunked deletes.
  void purgePages(SqlSession& session, const std::vector<std::string>& uids) const;

 private:
  void purgeRoots(SqlSession& session, const std::vector<std::string>& rootUids) const;

  const PageRepository& pages_;
  const StoreContext& context_;
  const AttachmentStore& attachments_;
  UnitOfWork& unitOfWork_;
  const Clock& clock_;
  const CollectionSchemaPurge& schemas_;
  // Shared with the sweeps started after each commit, which may outlive
  // this object (a workspace swap drops the services while one runs).
  std::shared_ptr<AttachmentSweep> sweep_;
};

}  // namespace vellumo
