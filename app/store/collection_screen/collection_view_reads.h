// CollectionViewReads: what the collection screen's state holder reads:
// the collection page, its schema, templates and ancestors, the entries a
// view selects, and a tick after every committed write.
//
// StoreCollectionViewReads answers them from the database; each read runs
// on the database worker and answers on the calling thread.
// ForwardingCollectionViewReads passes every read on to other reads.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/collections/collection_schema.h"
#include "model/collections/collection_view_config.h"
#include "store/collections/entry_query_service.h"
#include "store/engine/watched_query.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;

class CollectionViewReads {
 public:
  virtual ~CollectionViewReads() = default;
  virtual QCoro::Task<std::optional<Page>> page(std::string uid) = 0;
  // The live properties, their live options and the live views, each in
  // sort key order.
  virtual QCoro::Task<CollectionSchema> schema(std::string collectionUid) = 0;
  virtual QCoro::Task<std::vector<Page>> templates(std::string collectionUid) = 0;
  virtual QCoro::Task<std::vector<Page>> ancestors(Page page) = 0;
  // The entries a view selects; a large view may answer with only its
  // first rows loaded in full (EntryQueryResult::complete false).
  virtual QCoro::Task<EntryQueryResult> entries(std::string collectionUid, CollectionViewConfig config,
                                                std::optional<std::string> searchText) = 0;
  // An incomplete answer of entries() with the rest loaded; it may stop
  // early, still incomplete, once `wanted` answers false. These reads
  // answer in full at once and give `partial` back as it is.
  virtual QCoro::Task<EntryQueryResult> restOfEntries(std::string collectionUid,
                                                      std::shared_ptr<const EntryQueryResult> partial,
                                                      std::function<bool()> wanted);
  // Calls `onChange` at once and after every committed write to pages,
  // blocks, properties, options, values, relation links or views.
  virtual WatchSubscription watch(std::function<void()> onChange) = 0;
};

// Reads that hand every call to other reads; a subclass overrides the
// calls it watches or holds back.
class ForwardingCollectionViewReads : public CollectionViewReads {
 public:
  // Borrows `next`, which must outlive this object.
  explicit ForwardingCollectionViewReads(CollectionViewReads& next) : next_(next) {}
  ForwardingCollectionViewReads(const ForwardingCollectionViewReads&) = delete;
  ForwardingCollectionViewReads& operator=(const ForwardingCollectionViewReads&) = delete;

  QCoro::Task<std::optional<Page>> page(std::string uid) override { return next_.page(std::move(uid)); }
  QCoro::Task<CollectionSchema> schema(std::string uid) override { return next_.schema(std::move(uid)); }
  QCoro::Task<std::vector<Page>> templates(std::string uid) override { return next_.templates(std::move(uid)); }
  QCoro::Task<std::vector<Page>> ancestors(Page page) override { return next_.ancestors(std::move(page)); }
  QCoro::Task<EntryQueryResult> entries(std::string uid, CollectionViewConfig config,
                                        std::optional<std::string> searchText) override {
    return next_.entries(std::move(uid), std::move(config), std::move(searchText));
  }
  QCoro::Task<EntryQueryResult> restOfEntries(std::string uid, std::shared_ptr<const EntryQueryResult> partial,
                                              std::function<bool()> wanted) override {
    return next_.restOfEntries(std::move(uid), std::move(partial), std::move(wanted));
  }
  WatchSubscription watch(std::function<void()> onChange) override { return next_.watch(std::move(onChange)); }

 protected:
  CollectionViewReads& next() { return next_; }

 private:
  CollectionViewReads& next_;
};

class StoreCollectionViewReads final : public CollectionViewReads {
 public:
  // Borrows both, which must outlive this object. Large views answer with
  // their first `firstRows` rows loaded in full.
  StoreCollectionViewReads(AppDatabase& database, const EntryQueryService& entries,
                           std::size_t firstRows = EntryQueryService::kFirstRows)
      : database_(database), entries_(entries), firstRows_(firstRows) {}
  StoreCollectionViewReads(const StoreCollectionViewReads&) = delete;
  StoreCollectionViewReads& operator=(const StoreCollectionViewReads&) = delete;

  QCoro::Task<std::optional<Page>> page(std::string uid) override;
  QCoro::Task<CollectionSchema> schema(std::string collectionUid) override;
  QCoro::Task<std::vector<Page>> templates(std::string collectionUid) override;
  QCoro::Task<std::vector<Page>> ancestors(Page page) override;
  QCoro::Task<EntryQueryResult> entries(std::string collectionUid, CollectionViewConfig config,
                                        std::optional<std::string> searchText) override;
  QCoro::Task<EntryQueryResult> restOfEntries(std::string collectionUid,
                                              std::shared_ptr<const EntryQueryResult> partial,
                                              std::function<bool()> wanted) override;
  WatchSubscription watch(std::function<void()> onChange) override;

 private:
  AppDatabase& database_;
  const EntryQueryService& entries_;
  std::size_t firstRows_;
};

}  // namespace vellumo
