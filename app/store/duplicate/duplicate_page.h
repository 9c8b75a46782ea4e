// DuplicatePage: copies a page with everything below it under new uids.
//
// The copy takes the live subtree (subpages; for a collection its entries
// and templates, archived ones included, trashed ones not), the schema of
// every copied collection (properties, options, views), the values and
// relation links of every copied entry, the attachment rows, the covers and
// all blocks. Every reference inside the copy that names a copied record is
// rewritten to the copy's uid; references to records outside stay as they
// are. A relation from a copied entry to an outside page whose property has
// a pair also gains the back-link, so the target shows the copy too. Stored
// files are shared, never copied: a file is stored once per content.
//
// Runs on the database worker inside the caller's transaction; call() opens
// its own "duplicate" unit, so the copy is there completely or not at all.
#pragma once

#include <QCoroTask>

#include "store/pages/page_duplicator.h"

namespace vellumo {

class CollectionRepository;
class HlcSource;
class PageRepository;
class StoreContext;
class UnitOfWork;

class DuplicatePage final : public PageDuplicator {
 public:
  static constexpr const char* kLabel = "duplicate";

  // Borrows all, which must outlive this object and be safe to use on the
  // database worker.
  DuplicatePage(const StoreContext& context, PageRepository& pages, CollectionRepository& collections,
                UnitOfWork& unitOfWork, HlcSource& stamps)
      : context_(context), pages_(pages), collections_(collections), unitOfWork_(unitOfWork), stamps_(stamps) {}
  DuplicatePage(const DuplicatePage&) = delete;
  DuplicatePage& operator=(const DuplicatePage&) = delete;

  // The copy in a "duplicate" unit of its own; answers the root copy.
  // PageOpException "missing" for a page that is gone or trashed.
  QCoro::Task<Page> call(DuplicateRequest request);

  Page duplicate(SqlSession& session, const DuplicateRequest& request) const override;

 private:
  const StoreContext& context_;
  PageRepository& pages_;
  CollectionRepository& collections_;
  UnitOfWork& unitOfWork_;
  HlcSource& stamps_;
};

}  // namespace vellumo
