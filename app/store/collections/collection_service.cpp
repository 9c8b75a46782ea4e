/*
 * Carries out edits of a collection's properties, above all saving a draft and changing a type
 * with all its values. The coroutine methods wrap their steps in a body that takes a session;
 * writing bodies go to unitOfWork_, reading ones to database_, and the In variants run the same
 * steps nested in the caller's session. A type change has two halves: planTypeChange only reads
 * and decides what becomes of each value, applyTypeChange writes the result. previewTypeChange
 * hands out such a plan, and saveDraft can use it again as long as it still fits.
 */
#include "store/collections/collection_service.h"

#include <QString>

#include <algorithm>
#include <map>

#include "model/collections/value_conversion.h"
#include "store/collections/collection_repository.h"
#include "store/collections/edit_collection_schema.h"
#include "store/collections/prepared_type_change.h"
#include "store/engine/app_database.h"
#include "store/sort_key/sort_key.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

// Types that take no part in conversion. ensureConvertible tests both ends, so a type change can
// neither leave nor enter them.
bool isFixed(PropertyType type) {
  return type == PropertyType::relation || type == PropertyType::createdTime || type == PropertyType::editedTime ||
         type == PropertyType::unsupported;
}

// Going through QString strips Unicode white space too, not just ASCII. A name of blanks comes out
// empty, which applyOptionDrafts relies on.
std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Throws kMissing for an unknown uid, so the steps that follow can use the property unchecked.
PropertyDef existingProperty(const CollectionRepository& repository, SqlSession& session, const std::string& uid) {
  std::optional<PropertyDef> property = repository.propertyByUid(session, uid);
  if (!property) throw PageOpException(PageOpException::kMissing);
  return std::move(*property);
}

std::string storedKey(PropertyType type) { return std::string(type.key().value_or("")); }

// The value with every placeholder option key replaced by the uid created
// for it; keys without a uid and values without options pass unchanged.
std::optional<PropertyValue> withCreatedOptions(std::optional<PropertyValue> value,
                                                const std::map<std::string, std::string>& created) {
  // Plans are made before their options exist, so values carry placeholder keys until
  // applyTypeChange has the uids. With k1 mapped to u7, a multi-select of k1 and u2 becomes u7 and
  // u2.
  if (!value || created.empty()) return value;
  const auto uidFor = [&](const std::string& key) {
    const auto found = created.find(key);
    return found == created.end() ? key : found->second;
  };
  if (const auto* select = value->as<SelectValue>()) return SelectValue{uidFor(select->optionUid)};
  if (const auto* multi = value->as<MultiSelectValue>()) {
    std::vector<std::string> uids;
    for (const std::string& key : multi->optionUids()) uids.push_back(uidFor(key));
    return MultiSelectValue(uids);
  }
  return value;
}

}  // namespace

void CollectionService::ensureConvertible(PropertyType from, PropertyType to) {
  if (isFixed(from) || isFixed(to)) throw PageOpException(PageOpException::kTypeFixed);
}

QCoro::Task<PropertyDef> CollectionService::saveProperty(PropertyDraft draft) const {
  // The body owns the draft and builds its own service from collaborators(), so it does not hold
  // `this`. With no prepared plan, a type change is planned inside the same unit of work.
  auto body = [with = collaborators(), draft = std::move(draft)](SqlSession& session) {
    return CollectionService(with).saveDraftSteps(session, draft, nullptr).property;
  };
  auto task = unitOfWork_.runLabelled(kLabel, std::move(body));
  PropertyDef saved = co_await std::move(task);
  co_return saved;
}

PropertyDef CollectionService::savePropertyIn(SqlSession& session, const PropertyDraft& draft) const {
  return UnitOfWork::nested(session, [&](SqlSession& s) { return saveDraftSteps(s, draft, nullptr).property; });
}

QCoro::Task<CollectionService::SavedDraft> CollectionService::saveDraft(
    PropertyDraft draft, std::shared_ptr<PreparedTypeChange> prepared) const {
  auto body = [with = collaborators(), draft = std::move(draft), prepared = std::move(prepared)](SqlSession& session) {
    const CollectionService self(with);
    SavedIn saved = self.saveDraftSteps(session, draft, prepared.get());
    // Only a type change leaves a known count; other saves have to query it. This reads the uid,
    // so it must stay ahead of the move of saved.property below.
    const std::int64_t legacy =
        saved.legacyCount ? *saved.legacyCount : self.repository_.countLegacyValues(session, saved.property.uid);
    return SavedDraft{std::move(saved.property), legacy};
  };
  auto task = unitOfWork_.runLabelled(kLabel, std::move(body));
  SavedDraft saved = co_await std::move(task);
  co_return saved;
}

CollectionService::SavedIn CollectionService::saveDraftSteps(SqlSession& session, const PropertyDraft& draft,
                                                             PreparedTypeChange* prepared) const {
  // Checked before this save writes anything: its own writes below are
  // accounted for on their own.
  if (prepared && !prepared->fits(session, draft.uid, draft.type)) prepared = nullptr;
  PropertyDef property = existingProperty(repository_, session, draft.uid);
  const PropertyType storedType = property.propertyType();
  const bool typeChanged = draft.type != storedType;
  const bool nameChanged = draft.name != property.name;
  // With a new type the config is left out here and travels with changeTypeSteps instead, so it is
  // never stored under the old type.
  const bool configChanged = !typeChanged && !PropertyDraft::sameConfig(draft.config, property.config);
  if (nameChanged || configChanged) {
    PropertyDef::Changes changes;
    changes.name = draft.name;
    if (!typeChanged) changes.config = draft.config;
    // Written before any type change: changeTypeSteps reads the property again and so builds on
    // the new name.
    property = repository_.updateProperty(session, property.copyWith(std::move(changes)));
  }
  // Goes by the stored type, as the drafts edit the options the present values point at. They must
  // be saved before the conversion, because planTypeChange reads the options from the database.
  if (storedType.hasOptions()) {
    // Edited options change what values convert to, and a rewrite of the
    // values moves the rows the plan points at.
    const std::int64_t before = session.totalChanges();
    applyOptionDrafts(session, property, draft.options);
    // If the count was 120 and still is, no option was written and the plan holds; at 121 it is
    // dropped and changeTypeSteps makes a new one.
    if (session.totalChanges() != before) prepared = nullptr;
  }
  if (!typeChanged) return SavedIn{std::move(property), std::nullopt};
  if (!prepared) return changeTypeSteps(session, property.uid, draft.type, draft.config, nullptr);
  // changeTypeSteps moves the plan out, so it can serve one save only.
  prepared->used = true;
  return changeTypeSteps(session, property.uid, draft.type, draft.config, &prepared->plan);
}

// Takes the order of `drafts` as the wanted order of the options. The loop writes additions, edits
// and removals and gathers the surviving options in `kept`; after it the sort keys are rewritten
// if that order differs from the stored one, and the values are re-encoded if needed.
void CollectionService::applyOptionDrafts(SqlSession& session, const PropertyDef& property,
                                          const std::vector<OptionDraft>& drafts) const {
  const bool isStatus = property.propertyType() == PropertyType::status;
  const PropertyOption::Time now = repository_.now();
  std::map<std::string, PropertyOption> stored;
  for (PropertyOption& option : repository_.optionsOf(session, property.uid, true)) {
    // Copied out first, since the option it belongs to is moved in the same call.
    std::string uid = option.uid;
    stored.emplace(std::move(uid), std::move(option));
  }
  std::vector<PropertyOption> kept;
  bool reproject = false;
  for (const OptionDraft& draft : drafts) {
    const auto found = draft.uid ? stored.find(*draft.uid) : stored.end();
    // A draft without a uid and one whose uid is not stored are both treated as new.
    if (found == stored.end()) {
      const std::string name = trimmed(draft.name);
      if (draft.removed || name.empty()) continue;
      std::optional<StatusGroup> group;
      if (isStatus) group = draft.statusGroup.value_or(StatusGroup::todo);
      kept.push_back(repository_.addOption(session, name, property.uid, group, draft.color));
      continue;
    }
    const PropertyOption& option = found->second;
    if (draft.removed) {
      // An option that is already deleted is not written again, so it keeps its first deletion
      // time.
      if (!option.deletedAt) {
        PropertyOption gone = option;
        gone.deletedAt = now;
        repository_.saveOption(session, std::move(gone));
        reproject = true;
      }
      continue;
    }
    const std::string typed = trimmed(draft.name);
    // Clearing the name of an existing option leaves its old name in place, whereas a new option
    // without a name is skipped.
    const std::string name = typed.empty() ? option.name : typed;
    const std::optional<StatusGroup> group = isStatus && draft.statusGroup ? draft.statusGroup : option.statusGroup;
    // Skipping the write also matters to saveDraftSteps, which drops the prepared plan once a row
    // has changed.
    if (name == option.name && draft.color == option.color && group == option.statusGroup) {
      kept.push_back(option);
      continue;
    }
    // A new colour shows in chips only; a name or a group is also in the
    // values' projections and search rows.
    if (name != option.name || group != option.statusGroup) reproject = true;
    PropertyOption changed = option;
    changed.name = name;
    changed.color = draft.color;
    changed.statusGroup = group;
    kept.push_back(repository_.saveOption(session, std::move(changed)));
  }
  std::vector<const PropertyOption*> bySortKey;
  for (const PropertyOption& option : kept) bySortKey.push_back(&option);
  // Compares stored order with draft order: drafts A with key b and B with key a sort to B, A,
  // which differs at the first position. Being stable, the sort leaves equal keys in draft order,
  // so ties alone do not count as a reorder.
  std::stable_sort(bySortKey.begin(), bySortKey.end(),
                   [](const PropertyOption* a, const PropertyOption* b) { return a->sortKey < b->sortKey; });
  bool reordered = false;
  for (std::size_t i = 0; i < kept.size() && !reordered; ++i) reordered = bySortKey[i]->uid != kept[i].uid;
  if (reordered) {
    // All kept options get new keys, not just the moved ones. `kept` holds what the writes above
    // returned, so this second write does not undo a new name or colour.
    const std::vector<std::string> keys = SortKey::spread(static_cast<int>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
      PropertyOption moved = kept[i];
      moved.sortKey = keys[i];
      repository_.saveOption(session, std::move(moved));
    }
  }
  // Runs last and once, when the names and groups of all drafts are stored.
  if (reproject) repository_.reencodeValues(session, property);
}

QCoro::Task<PropertyDef> CollectionService::changeType(std::string propertyUid, PropertyType newType,
                                                       nlohmann::ordered_json newConfig) const {
  auto body = [with = collaborators(), propertyUid = std::move(propertyUid), newType,
               newConfig = std::move(newConfig)](SqlSession& session) {
    return CollectionService(with).changeTypeSteps(session, propertyUid, newType, newConfig, nullptr).property;
  };
  auto task = unitOfWork_.runLabelled(kLabel, std::move(body));
  PropertyDef saved = co_await std::move(task);
  co_return saved;
}

PropertyDef CollectionService::changeTypeIn(SqlSession& session, const std::string& propertyUid,
                                            PropertyType newType, const nlohmann::ordered_json& newConfig) const {
  return UnitOfWork::nested(session, [&](SqlSession& s) {
    return changeTypeSteps(s, propertyUid, newType, newConfig, nullptr).property;
  });
}

CollectionService::SavedIn CollectionService::changeTypeSteps(SqlSession& session, const std::string& propertyUid,
                                                              PropertyType newType,
                                                              const nlohmann::ordered_json& newConfig,
                                                              TypeChangePlan* planned) const {
  const PropertyDef property = existingProperty(repository_, session, propertyUid);
  const PropertyType oldType = property.propertyType();
  // Tested before ensureConvertible, so asking a fixed type for itself is a no-op and not an
  // error. newConfig is ignored in that case.
  if (oldType == newType) return SavedIn{property, std::nullopt};
  ensureConvertible(oldType, newType);
  return applyTypeChange(session, property, newType, newConfig,
                         planned ? std::move(*planned) : planTypeChange(session, property, newType));
}

CollectionService::SavedIn CollectionService::applyTypeChange(SqlSession& session, const PropertyDef& property,
                                                              PropertyType newType,
                                                              const nlohmann::ordered_json& newConfig,
                                                              TypeChangePlan plan) const {
  // The order of the steps counts: options first, as the values need their uids; then the
  // property, as setValues takes it with its new type; the values last.
  std::map<std::string, std::string> created;
  for (const TypeChangePlan::NewOption& option : plan.newOptions) {
    created.emplace(option.key, repository_.addOption(session, option.name, property.uid).uid);
  }
  PropertyDef::Changes changes;
  changes.config = newConfig.is_object() ? newConfig : nlohmann::ordered_json::object();
  changes.type = storedKey(newType);
  PropertyDef saved = repository_.updateProperty(session, property.copyWith(std::move(changes)));
  std::vector<CollectionRepository::ValueWrite> writes;
  writes.reserve(plan.valueChanges.size());
  // Every row of the property is written back or (with neither a value nor
  // a legacy value) removed, so the rows left with a legacy value are known.
  std::int64_t legacy = 0;
  for (TypeChangePlan::ValueChange& change : plan.valueChanges) {
    if (change.legacyValue) ++legacy;
    writes.push_back({std::move(change.record.pageUid), withCreatedOptions(std::move(change.value), created),
                      std::move(change.legacyValue), std::move(change.row)});
  }
  plan.valueChanges.clear();
  repository_.setValues(session, saved, writes);
  return SavedIn{std::move(saved), legacy};
}

// Writes nothing, so it serves both the preview and the change itself. Each stored row gets
// exactly one ValueChange, even if neither a value nor a legacy value is left, because
// applyTypeChange relies on the plan covering them all.
CollectionService::TypeChangePlan CollectionService::planTypeChange(SqlSession& session, const PropertyDef& property,
                                                                    PropertyType newType) const {
  // Deleted options are included, since values may still point at them.
  ValueConversion conversion(repository_.optionsOf(session, property.uid, true));
  const std::string newKey = storedKey(newType);
  TypeChangePlan plan;
  std::vector<StoredValue> values = repository_.storedValuesOfProperty(session, property.uid);
  plan.valueChanges.reserve(values.size());
  for (StoredValue& stored : values) {
    PropertyValueRecord& record = stored.record;
    std::optional<PropertyValue> current = PropertyValue::tryParse(property.type, record.value);
    // A legacy value that parses as the new type wins over converting the present one. Say 12
    // cannot be converted: the row keeps no value and 12 as its legacy text. Changing back parses
    // that text, so 12 is the value again and, with nothing to displace, the legacy value is gone.
    std::optional<PropertyValue> restored =
        record.legacyValue ? PropertyValue::tryParse(newKey, *record.legacyValue) : std::nullopt;
    if (restored) {
      // The kept value comes back and the present one is kept in its place.
      std::optional<std::string> displaced;
      if (current) displaced = current->toJsonText();
      plan.valueChanges.push_back(
          {std::move(stored.row), std::move(record), std::move(restored), std::move(displaced)});
    } else if (current) {
      std::optional<PropertyValue> converted = conversion.convert(*current, newType);
      if (converted) {
        // Copied before the braces below, which are evaluated left to right and move the record
        // first.
        std::optional<std::string> legacy = record.legacyValue;
        plan.valueChanges.push_back(
            {std::move(stored.row), std::move(record), std::move(converted), std::move(legacy)});
      } else {
        // Counts only values that fail to convert; those displaced by a restored one are not
        // included.
        ++plan.lostCount;
        plan.valueChanges.push_back({std::move(stored.row), std::move(record), std::nullopt, current->toJsonText()});
      }
    } else {
      // Nothing readable under the old type and nothing to restore: the row ends without a value,
      // and a legacy text is carried along unchanged.
      std::optional<std::string> legacy = record.legacyValue;
      plan.valueChanges.push_back({std::move(stored.row), std::move(record), std::nullopt, std::move(legacy)});
    }
  }
  // Read after the loop, because the conversions above are what add to this list.
  for (const ValueConversion::NewOption& option : conversion.newOptions()) {
    plan.newOptions.push_back({option.key, option.name});
  }
  return plan;
}

QCoro::Task<std::int64_t> CollectionService::countLostValues(PropertyType newType, std::string propertyUid) const {
  auto task = previewTypeChange(newType, std::move(propertyUid));
  const TypeChangePreview preview = co_await std::move(task);
  co_return preview.lostCount;
}

QCoro::Task<CollectionService::TypeChangePreview> CollectionService::previewTypeChange(PropertyType newType,
                                                                                      std::string propertyUid) const {
  auto body = [with = collaborators(), newType, propertyUid = std::move(propertyUid)](SqlSession& session) {
    const CollectionService self(with);
    const std::optional<PropertyDef> property = self.repository_.propertyByUid(session, propertyUid);
    // Where a change would throw kMissing, a preview of an unknown property comes back empty, as
    // does one for the type it already has.
    if (!property || property->propertyType() == newType) return TypeChangePreview{};
    ensureConvertible(property->propertyType(), newType);
    auto prepared = std::make_shared<PreparedTypeChange>();
    prepared->propertyUid = propertyUid;
    prepared->newType = newType;
    // Taken in the same run that reads the values, so it marks the state the plan was made from.
    prepared->mark = DatabaseWriteMark::of(session);
    prepared->plan = self.planTypeChange(session, *property, newType);
    const std::int64_t lost = prepared->plan.lostCount;
    return TypeChangePreview{lost, std::move(prepared)};
  };
  auto task = database_.run(std::move(body));
  TypeChangePreview preview = co_await std::move(task);
  co_return preview;
}

QCoro::Task<void> CollectionService::reorderProperties(std::string collectionUid,
                                                       std::vector<std::string> orderedUids) const {
  // The body holds plain pointers to the repository and the unit of work, so both must live until
  // it has run. The same goes for the bodies below.
  auto body = [repository = &repository_, unitOfWork = &unitOfWork_, collectionUid = std::move(collectionUid),
               orderedUids = std::move(orderedUids)](SqlSession& session) {
    EditCollectionSchema(*repository, *unitOfWork).reorderPropertiesIn(session, collectionUid, orderedUids);
  };
  auto task = unitOfWork_.runLabelled(kLabel, std::move(body));
  co_await std::move(task);
}

QCoro::Task<void> CollectionService::hideEverywhere(std::string propertyUid) const {
  auto body = [repository = &repository_, propertyUid = std::move(propertyUid)](SqlSession& session) {
    const PropertyDef property = existingProperty(*repository, session, propertyUid);
    for (CollectionView view : repository->viewsOf(session, property.collectionUid)) {
      std::vector<ViewColumn>& columns = view.config.columns;
      const auto column = std::find_if(columns.begin(), columns.end(),
                                       [&](const ViewColumn& c) { return c.uid == property.uid; });
      // A view that does not list the property gets an explicit hidden entry. An existing entry
      // only has its flag cleared and keeps its place and other settings; views where it is
      // already hidden are not saved.
      if (column == columns.end()) {
        columns.push_back(ViewColumn{property.uid, false, std::nullopt});
      } else if (column->visible) {
        column->visible = false;
      } else {
        continue;
      }
      repository->saveView(session, std::move(view));
    }
  };
  auto task = unitOfWork_.runLabelled(kLabel, std::move(body));
  co_await std::move(task);
}

QCoro::Task<void> CollectionService::deleteProperty(std::string propertyUid) const {
  auto task = setPropertyDeleted(std::move(propertyUid), true);
  co_await std::move(task);
}

QCoro::Task<void> CollectionService::restoreProperty(std::string propertyUid) const {
  auto task = setPropertyDeleted(std::move(propertyUid), false);
  co_await std::move(task);
}

QCoro::Task<void> CollectionService::setPropertyDeleted(std::string propertyUid, bool deleted) const {
  auto body = [repository = &repository_, unitOfWork = &unitOfWork_, propertyUid = std::move(propertyUid),
               deleted](SqlSession& session) {
    EditCollectionSchema(*repository, *unitOfWork).setPropertyDeletedIn(session, propertyUid, deleted);
  };
  auto task = unitOfWork_.runLabelled(kLabel, std::move(body));
  co_await std::move(task);
}

QCoro::Task<std::int64_t> CollectionService::countLegacyValues(std::string propertyUid) const {
  auto body = [repository = &repository_, propertyUid = std::move(propertyUid)](SqlSession& session) {
    return repository->countLegacyValues(session, propertyUid);
  };
  auto task = database_.run(std::move(body));
  const std::int64_t count = co_await std::move(task);
  co_return count;
}

QCoro::Task<void> CollectionService::discardLegacyValues(std::string propertyUid) const {
  // Afterwards a change back to an earlier type has no kept text to restore and can only convert
  // the present values.
  auto body = [repository = &repository_, propertyUid = std::move(propertyUid)](SqlSession& session) {
    repository->discardLegacyValues(session, propertyUid);
  };
  auto task = unitOfWork_.runLabelled(kLabel, std::move(body));
  co_await std::move(task);
}

}  // namespace vellumo
