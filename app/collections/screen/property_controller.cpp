/*
 * Edits one property as a draft in the state and writes it only on SaveProperty. load() reads the
 * definition, options and counts, and fills both draft and savedDraft; the edit events then change
 * the draft alone. Choosing another type also asks the service for a preview, whose prepared work
 * waits in prepared_ for the save. A save hands both over and loads again, so the state shows what
 * the store now holds.
 */
#include "collections/screen/property_controller.h"

#include "model/collections/property_config.h"
#include "collections/screen/collection_failures.h"
#include "store/collection_screen/property_reads.h"
#include "store/collections/collection_service.h"

namespace vellumo {
namespace {

StatusGroup groupOf(const OptionDraft& option) { return option.statusGroup.value_or(StatusGroup::todo); }

bool inside(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Where a step of `step` from `index` lands: the next live option that way
// (of the same group for a status); none when there is none.
std::optional<int> stepTarget(const std::vector<OptionDraft>& options, int index, int step, bool byGroup) {
  // With a step of 0 the loop would never leave its index, and would not end on a removed option.
  if (step == 0) return std::nullopt;
  const OptionDraft& moved = options[static_cast<std::size_t>(index)];
  for (int at = index + step; inside(at, options.size()); at += step) {
    const OptionDraft& other = options[static_cast<std::size_t>(at)];
    if (other.removed) continue;
    if (byGroup && groupOf(other) != groupOf(moved)) continue;
    return at;
  }
  return std::nullopt;
}

// Both indices must be in range, which the callers check. `to` is the item's place in the finished
// list: from 0 to 2, A, B, C becomes B, C, A.
void moveItem(std::vector<OptionDraft>& options, int from, int to) {
  OptionDraft moved = std::move(options[static_cast<std::size_t>(from)]);
  options.erase(options.begin() + from);
  options.insert(options.begin() + to, std::move(moved));
}

}  // namespace

PropertyController::PropertyController(std::string propertyUid, PropertyReads& reads, const CollectionService& service)
    : propertyUid_(std::move(propertyUid)), reads_(reads), service_(service) {}

PropertyController::~PropertyController() { close(); }

void PropertyController::publish(PropertyState next) {
  if (!closed_) setState(std::move(next));
}

template <typename Edit>
void PropertyController::editDraft(Edit edit) {
  // Until a load has succeeded there is no draft, and edits are dropped.
  if (!state().draft) return;
  PropertyState next = state();
  edit(*next.draft);
  // A saved or failed status belongs to the draft before this edit, so it gives way to ready.
  next.status = PropertyStatus::ready;
  publish(std::move(next));
}

// The common end of a failed save, discard or delete. The draft stays as it is for another try,
// and the raised serial makes a repeated failure a new state.
void PropertyController::outcomeFailed(const std::exception& error) {
  logUnexpectedFailure(error);
  PropertyState next = state();
  next.status = PropertyStatus::failed;
  ++next.outcomeSerial;
  publish(std::move(next));
}

QCoro::Task<void> PropertyController::send(LoadProperty) {
  auto task = load();
  co_await std::move(task);
}

QCoro::Task<void> PropertyController::load(std::optional<std::int64_t> legacyCount) {
  try {
    const std::string uid = propertyUid_;
    std::optional<PropertyDef> property = co_await scope().await([&] { return reads_.property(uid); });
    // A property marked as deleted is treated like one that does not exist.
    if (!property || property->deletedAt) {
      PropertyState next = state();
      next.status = PropertyStatus::notFound;
      publish(std::move(next));
      co_return;
    }
    std::vector<PropertyOption> options = co_await scope().await([&] { return reads_.liveOptions(uid); });
    PropertyDraft draft{.uid = property->uid, .name = property->name, .type = property->propertyType(),
                        .config = property->config, .options = {}};
    for (const auto& option : options) {
      // The uid ties the draft option to its stored one; options added in the dialog carry none.
      draft.options.push_back(OptionDraft{option.uid, option.name, option.color, option.statusGroup, false});
    }
    std::int64_t legacy = legacyCount.value_or(0);
    // A save already brings the count of legacy values from its result, so the service is asked
    // only for a plain load.
    if (!legacyCount) legacy = co_await scope().await([&] { return service_.countLegacyValues(uid); });
    std::optional<RelationTargetInfo> relation;
    if (property->propertyType() == PropertyType::relation) {
      const PropertyDef stored = *property;
      relation = co_await scope().await([&] { return reads_.relationInfo(stored); });
    }
    // Read after the last await, so that fields changed meanwhile, such as outcomeSerial, are
    // kept. Everything loaded is then published in one step, never a new definition beside old
    // options.
    PropertyState next = state();
    next.status = PropertyStatus::ready;
    next.property = std::move(property);
    // The copy must come first, since the next line moves from `draft`.
    next.savedDraft = draft;
    next.draft = std::move(draft);
    next.legacyCount = legacy;
    next.lostCount = 0;
    next.relationInfo = std::move(relation);
    publish(std::move(next));
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    logCollectionsFailure(error);
    PropertyState next = state();
    // A failed read ends in the same status as a missing property; the error is only logged.
    next.status = PropertyStatus::notFound;
    publish(std::move(next));
  }
}

void PropertyController::send(RenameDraft event) {
  editDraft([&](PropertyDraft& draft) { draft.name = std::move(event.name); });
}

QCoro::Task<void> PropertyController::send(ChangeDraftType event) {
  if (!state().property || !state().draft) co_return;
  const PropertyDef stored = *state().property;
  const PropertyType type = event.type;
  const bool storedType = type == stored.propertyType();
  // Numbers the choices of a type so that a slow preview can tell it was overtaken. After date,
  // number and date again, the first answer finds the type it was asked for, but its request 1 no
  // longer equals 3.
  const int request = ++typeRequests_;
  PropertyState next = state();
  next.draft->type = type;
  // The stored type gets its stored config back, a date its creation default and other types an
  // empty object. Config edits made before the change are dropped in each case.
  next.draft->config = storedType ? stored.config
                       : type == PropertyType::date ? PropertyConfig::creationDefault(PropertyType::date)
                                                    : nlohmann::ordered_json::object();
  next.status = PropertyStatus::ready;
  // Whatever was counted before was counted for another type.
  next.lostCount = 0;
  // The prepared work was made for the type chosen before. A save that comes before the new
  // preview hands over an empty pointer.
  prepared_.reset();
  publish(std::move(next));
  // Returning to the stored type converts nothing, so there is nothing to preview.
  if (storedType) co_return;
  CollectionService::TypeChangePreview preview;
  try {
    const std::string uid = propertyUid_;
    preview = co_await scope().await([&] { return service_.previewTypeChange(type, uid); });
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    // Only logged: the chosen type stands, and the default preview is used below.
    logUnexpectedFailure(error);
  }
  // A load can replace the draft without raising typeRequests_, so the draft's type is compared as
  // well.
  if (closed_ || request != typeRequests_ || !state().draft || state().draft->type != type) co_return;
  prepared_ = std::move(preview.prepared);
  PropertyState counted = state();
  counted.lostCount = preview.lostCount;
  publish(std::move(counted));
}

void PropertyController::send(SetDraftConfig event) {
  editDraft([&](PropertyDraft& draft) {
    // Setting a key in, say, an array would throw, so a config that is not an object starts again
    // as an empty one.
    nlohmann::ordered_json config = draft.config.is_object() ? draft.config : nlohmann::ordered_json::object();
    if (event.value) {
      config[event.key] = std::move(*event.value);
    } else {
      config.erase(event.key);
    }
    draft.config = std::move(config);
  });
}

void PropertyController::send(AddDraftOption event) {
  editDraft([&](PropertyDraft& draft) {
    // Without a uid the option is marked as not stored yet.
    draft.options.push_back(OptionDraft{std::nullopt, std::move(event.name), std::nullopt, event.statusGroup, false});
  });
}

void PropertyController::send(ReplaceDraftOption event) {
  // An index outside the list is ignored, and the state keeps its status.
  if (!state().draft || !inside(event.index, state().draft->options.size())) return;
  editDraft([&](PropertyDraft& draft) { draft.options[static_cast<std::size_t>(event.index)] = std::move(event.option); });
}

void PropertyController::send(StepDraftOption event) {
  if (!state().draft || !inside(event.index, state().draft->options.size())) return;
  const PropertyDraft& current = *state().draft;
  // The options of a status step only among their own group, those of other types through the
  // whole list.
  const auto target = stepTarget(current.options, event.index, event.step, current.type == PropertyType::status);
  if (!target) return;
  editDraft([&](PropertyDraft& draft) { moveItem(draft.options, event.index, *target); });
}

void PropertyController::send(MoveDraftOption event) {
  if (!state().draft) return;
  const auto size = static_cast<int>(state().draft->options.size());
  if (!inside(event.from, state().draft->options.size()) || event.to < 0 || event.to > size) return;
  // event.to names a gap in the list before the move, from 0 to its size. Taking the item out
  // shifts the gaps behind it by one: in A, B, C, moving A from 0 to gap 3 gives 2, hence B, C, A.
  const int to = event.from < event.to ? event.to - 1 : event.to;
  editDraft([&](PropertyDraft& draft) { moveItem(draft.options, event.from, to); });
}

QCoro::Task<void> PropertyController::send(SaveProperty) {
  // The saving status published below turns away a second save while this one runs.
  if (!state().isDirty() || state().status == PropertyStatus::saving) co_return;
  PropertyState saving = state();
  saving.status = PropertyStatus::saving;
  publish(std::move(saving));
  try {
    const PropertyDraft draft = *state().draft;
    // Handed over whole: the save uses it up, or finds it out of date.
    std::shared_ptr<PreparedTypeChange> prepared = std::move(prepared_);
    const CollectionService::SavedDraft saved =
        co_await scope().await([&] { return service_.saveDraft(draft, std::move(prepared)); });
    auto reload = load(saved.legacyCount);
    co_await scope().await(std::move(reload));
    PropertyState done = state();
    // load() reports a missing property or a failed read through the status instead of throwing;
    // notFound must not be covered by saved.
    if (done.status == PropertyStatus::notFound) co_return;
    done.status = PropertyStatus::saved;
    done.lostCount = 0;
    ++done.outcomeSerial;
    publish(std::move(done));
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    outcomeFailed(error);
  }
}

QCoro::Task<void> PropertyController::send(DiscardLegacyValues) {
  try {
    const std::string uid = propertyUid_;
    co_await scope().await([&] { return service_.discardLegacyValues(uid); });
    // Counted again instead of taken to be zero. Only the count changes in the state, so unsaved
    // edits of the draft stay.
    const std::int64_t legacy = co_await scope().await([&] { return service_.countLegacyValues(uid); });
    PropertyState next = state();
    next.legacyCount = legacy;
    publish(std::move(next));
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    outcomeFailed(error);
  }
}

QCoro::Task<void> PropertyController::send(DeleteProperty) {
  try {
    const std::string uid = propertyUid_;
    co_await scope().await([&] { return service_.deleteProperty(uid); });
    PropertyState next = state();
    // The property and the draft stay in the state; only the status tells of the deletion.
    next.status = PropertyStatus::deleted;
    publish(std::move(next));
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    outcomeFailed(error);
  }
}

// Returns the service's task without awaiting it: an error reaches whoever awaits the task, not
// the state, and the status is not changed here.
QCoro::Task<void> PropertyController::restoreProperty() { return service_.restoreProperty(propertyUid_); }

QCoro::Task<std::vector<Page>> PropertyController::pagesWithLegacyValues() {
  return reads_.pagesWithLegacyValues(propertyUid_);
}

}  // namespace vellumo
