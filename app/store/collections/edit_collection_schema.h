// EditCollectionSchema: the schema edits of the store layer, each one write
// labelled "collections": adding a property (with its relation pair or its
// status options), deleting and restoring one, and reordering them.
//
// Failures of the request are PageOpException codes, thrown inside the
// write, which is rolled back: "too_many_properties", "type",
// "relation_target", "missing". Other failures surface as StoreWriteFailure.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "model/collections/property_def.h"

namespace vellumo {

class CollectionRepository;
class SqlSession;
class UnitOfWork;

class EditCollectionSchema {
 public:
  static constexpr const char* kLabel = "collections";
  // At most this many live properties per collection; deleted ones do not
  // count.
  static constexpr std::size_t kMaxLiveProperties = 200;
  // A status property starts with one option in each group.
  static constexpr std::size_t kStatusOptions = 3;

  // Borrows both, which must outlive this object.
  EditCollectionSchema(const CollectionRepository& repository, UnitOfWork& unitOfWork)
      : repository_(repository), unitOfWork_(unitOfWork) {}
  EditCollectionSchema(const EditCollectionSchema&) = delete;
  EditCollectionSchema& operator=(const EditCollectionSchema&) = delete;

  // A date property starts with {"hasEnd": false, "hasTime": false}, most
  // others with {}. A relation needs `target`, the uid of a collection page;
  // with `createPair` the target collection gets the paired property, named
  // after the source collection. A status property gets its todo, doing and
  // done options named by the first three of `options` ("" for missing
  // ones); other types ignore `options`.
  QCoro::Task<PropertyDef> addProperty(std::string collectionUid, std::string name, PropertyType type,
                                       std::vector<std::string> options = {}, bool createPair = true,
                                       std::optional<std::string> target = std::nullopt);
  PropertyDef addPropertyIn(SqlSession& session, const std::string& collectionUid, const std::string& name,
                            PropertyType type, const std::vector<std::string>& options, bool createPair,
                            const std::optional<std::string>& target) const;

  // Deletes (soft) or restores the property, then rewrites its values, which
  // takes their search rows out of the index while it is deleted and puts
  // them back on restore. Options, links and values are kept.
  QCoro::Task<void> setPropertyDeleted(std::string propertyUid, bool deleted);
  void setPropertyDeletedIn(SqlSession& session, const std::string& propertyUid, bool deleted) const;

  // Puts the named properties first in the given order (unknown uids are
  // skipped), then the others in their stored order, deleted ones included,
  // and writes only the properties whose sort key changes.
  QCoro::Task<void> reorderProperties(std::string collectionUid, std::vector<std::string> orderedUids);
  void reorderPropertiesIn(SqlSession& session, const std::string& collectionUid,
                           const std::vector<std::string>& orderedUids) const;

 private:
  const CollectionRepository& repository_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
