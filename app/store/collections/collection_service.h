// CollectionService: every change to a collection's schema after it
// exists: a property's name, type and settings, its options, the
// conversion of its stored values when the type changes, the order of the
// properties, hiding a property in every view, deleting and restoring one,
// and the legacy values kept from earlier types.
//
// Each change is one write labelled "collections" (a type change started
// while another collections write runs joins it), so a failure leaves the
// store as it was and sync receives the changes only with the commit.
// Failures of the request are PageOpException "missing" (no such property)
// and "type_fixed" (a type change from or to relation, created time,
// edited time or an unsupported type); any other surfaces as the store
// failure "write". Holds no state.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/collections/property_def.h"
#include "model/properties/property_draft.h"
#include "model/properties/property_type.h"
#include "model/properties/property_value.h"
#include "store/collections/property_value_record.h"

namespace vellumo {

class AppDatabase;
class CollectionRepository;
struct PreparedTypeChange;
class SqlSession;
class UnitOfWork;

class CollectionService {
 public:
  static constexpr const char* kLabel = "collections";

  // What a type change does to the stored values, worked out without
  // writing: one change per stored value in file order (with where its row
  // lies), the options the new values need (placeholder key "new:<n>" and
  // name), and how many values have no form under the new type.
  struct TypeChangePlan {
    struct ValueChange {
      StoredValueRow row;
      PropertyValueRecord record;
      std::optional<PropertyValue> value;
      std::optional<std::string> legacyValue;
    };
    struct NewOption {
      std::string key;
      std::string name;
    };
    std::vector<ValueChange> valueChanges;
    std::vector<NewOption> newOptions;
    std::int64_t lostCount = 0;
  };

  // The lost-value count of a type change, with the change worked out for
  // a save that follows (none when nothing would change).
  struct TypeChangePreview {
    std::int64_t lostCount = 0;
    std::shared_ptr<PreparedTypeChange> prepared;
  };
  // A saved draft and how many of the property's values keep a legacy
  // value once it is saved.
  struct SavedDraft {
    PropertyDef property;
    std::int64_t legacyCount = 0;
  };

  // Borrows all three, which must outlive this object.
  CollectionService(AppDatabase& database, const CollectionRepository& repository, UnitOfWork& unitOfWork)
      : database_(database), repository_(repository), unitOfWork_(unitOfWork) {}
  CollectionService(const CollectionService&) = delete;
  CollectionService& operator=(const CollectionService&) = delete;

  // Saves a changed name (as typed) or config, applies the option edits of
  // a select, multi-select or status property, and changes the type last,
  // converting the values; answers the saved property.
  QCoro::Task<PropertyDef> saveProperty(PropertyDraft draft) const;
  // saveProperty, converting the values from `prepared` when it fits the
  // draft's type change and nothing was written since it was worked out
  // (the plan is then used up); otherwise as saveProperty.
  QCoro::Task<SavedDraft> saveDraft(PropertyDraft draft, std::shared_ptr<PreparedTypeChange> prepared) const;
  QCoro::Task<PropertyDef> changeType(std::string propertyUid, PropertyType newType,
                                      nlohmann::ordered_json newConfig) const;
  // How many values a change to `newType` would keep only as legacy
  // values; 0 for an absent property or the same type. Reads only.
  QCoro::Task<std::int64_t> countLostValues(PropertyType newType, std::string propertyUid) const;
  QCoro::Task<TypeChangePreview> previewTypeChange(PropertyType newType, std::string propertyUid) const;
  // The named properties first in that order (unknown uids skipped), then
  // the others in their stored order; writes only changed sort keys.
  QCoro::Task<void> reorderProperties(std::string collectionUid, std::vector<std::string> orderedUids) const;
  // Hides the property's column in every live view of its collection,
  // writing only the views that showed it.
  QCoro::Task<void> hideEverywhere(std::string propertyUid) const;
  QCoro::Task<void> deleteProperty(std::string propertyUid) const;
  QCoro::Task<void> restoreProperty(std::string propertyUid) const;
  QCoro::Task<void> setPropertyDeleted(std::string propertyUid, bool deleted) const;
  // The values of the property that keep a legacy value (a read), and
  // discarding them for good.
  QCoro::Task<std::int64_t> countLegacyValues(std::string propertyUid) const;
  QCoro::Task<void> discardLegacyValues(std::string propertyUid) const;

  // The same steps inside a unit of work already running on `session`.
  PropertyDef savePropertyIn(SqlSession& session, const PropertyDraft& draft) const;
  PropertyDef changeTypeIn(SqlSession& session, const std::string& propertyUid, PropertyType newType,
                           const nlohmann::ordered_json& newConfig) const;
  TypeChangePlan planTypeChange(SqlSession& session, const PropertyDef& property, PropertyType newType) const;
  // Fails with "type_fixed" when either type cannot take part in a change.
  static void ensureConvertible(PropertyType from, PropertyType to);

 private:
  struct SavedIn {
    PropertyDef property;
    std::optional<std::int64_t> legacyCount;  // known when the type changed
  };
  // The steps of a save and of a type change, written straight into the
  // unit running on `session` without a savepoint of their own. The
  // service's own units run them as their whole body, where a failure
  // rolls everything back anyway; a savepoint there would only make the
  // engine copy every page the rewrite of the values touches a second time
  // (into its statement journal). savePropertyIn and changeTypeIn, which
  // join a caller's unit, wrap them in one.
  SavedIn saveDraftSteps(SqlSession& session, const PropertyDraft& draft, PreparedTypeChange* prepared) const;
  // The change of `property` to `newType` after the plan; answers the saved
  // property and how many of its values keep a legacy value afterwards.
  // Converts after `planned` when given (it is used up).
  SavedIn changeTypeSteps(SqlSession& session, const std::string& propertyUid, PropertyType newType,
                          const nlohmann::ordered_json& newConfig, TypeChangePlan* planned) const;
  SavedIn applyTypeChange(SqlSession& session, const PropertyDef& property, PropertyType newType,
                          const nlohmann::ordered_json& newConfig, TypeChangePlan plan) const;
  void applyOptionDrafts(SqlSession& session, const PropertyDef& property,
                         const std::vector<OptionDraft>& drafts) const;

  // What a closure on the database worker captures to act as this service:
  // the collaborators by address, so that it never reaches this object,
  // which may be gone by the time it runs.
  struct Collaborators {
    AppDatabase* database;
    const CollectionRepository* repository;
    UnitOfWork* unitOfWork;
  };
  explicit CollectionService(const Collaborators& with)
      : CollectionService(*with.database, *with.repository, *with.unitOfWork) {}
  Collaborators collaborators() const { return {&database_, &repository_, &unitOfWork_}; }

  AppDatabase& database_;
  const CollectionRepository& repository_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
