// PropertyReads: what the property dialogs read: the collection page and
// its live properties, one property with its live options and the target
// of a relation, the entries that keep a legacy value of a property, the
// collections a relation may point to, and a tick after every committed
// write.
//
// StorePropertyReads answers them from the database; each read runs on the
// database worker and answers on the calling thread.
#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/collections/property_def.h"
#include "model/properties/property_option.h"
#include "model/collections/relation_target_info.h"
#include "store/engine/watched_query.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;

class PropertyReads {
 public:
  virtual ~PropertyReads() = default;
  virtual QCoro::Task<std::optional<Page>> page(std::string uid) = 0;
  // The collection's live properties in their order.
  virtual QCoro::Task<std::vector<PropertyDef>> liveProperties(std::string collectionUid) = 0;
  // The property, deleted or not.
  virtual QCoro::Task<std::optional<PropertyDef>> property(std::string uid) = 0;
  // Its live options by sort key, then uid.
  virtual QCoro::Task<std::vector<PropertyOption>> liveOptions(std::string propertyUid) = 0;
  // The title of a relation's target collection and the name of its paired
  // property, each none when it is gone.
  virtual QCoro::Task<RelationTargetInfo> relationInfo(PropertyDef relation) = 0;
  virtual QCoro::Task<std::vector<Page>> pagesWithLegacyValues(std::string propertyUid) = 0;
  // The collections neither trashed nor archived, by title.
  virtual QCoro::Task<std::vector<Page>> liveCollections() = 0;
  // Calls `onChange` at once and after every committed write to pages,
  // blocks, properties, options, values, relation links or views.
  virtual WatchSubscription watch(std::function<void()> onChange) = 0;
};

class StorePropertyReads final : public PropertyReads {
 public:
  // Borrows `database`, which must outlive this object.
  explicit StorePropertyReads(AppDatabase& database) : database_(database) {}
  StorePropertyReads(const StorePropertyReads&) = delete;
  StorePropertyReads& operator=(const StorePropertyReads&) = delete;

  QCoro::Task<std::optional<Page>> page(std::string uid) override;
  QCoro::Task<std::vector<PropertyDef>> liveProperties(std::string collectionUid) override;
  QCoro::Task<std::optional<PropertyDef>> property(std::string uid) override;
  QCoro::Task<std::vector<PropertyOption>> liveOptions(std::string propertyUid) override;
  QCoro::Task<RelationTargetInfo> relationInfo(PropertyDef relation) override;
  QCoro::Task<std::vector<Page>> pagesWithLegacyValues(std::string propertyUid) override;
  QCoro::Task<std::vector<Page>> liveCollections() override;
  WatchSubscription watch(std::function<void()> onChange) override;

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
