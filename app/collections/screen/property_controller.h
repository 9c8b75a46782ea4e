// PropertyController: the state holder of the property dialog.
//
// It loads one property with its live options into an editable draft,
// keeps that draft while the user renames the property, changes its type
// and settings and edits its options, tells how many stored values a
// pending type change would keep only as legacy values, and saves the
// draft, deletes the property or discards its legacy values through the
// collection service. Nothing reaches the store before a save, except a
// deletion and a discard, which act at once.
//
// A lost-value count belongs to the type it was counted for: a count that
// arrives after the draft moved on to another type is dropped, so a quick
// A, B, C never shows B's count for C. Handlers may interleave at their
// waits; after close() nothing is emitted any more.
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
#include "model/collections/relation_target_info.h"
#include "collections/screen/collection_events.h"
#include "platform/state_holder.h"
#include "store/pages/page.h"

namespace vellumo {

class CollectionService;
class PropertyReads;
struct PreparedTypeChange;

enum class PropertyStatus { loading, ready, notFound, failed, deleted, saving, saved };

struct PropertyState {
  PropertyStatus status = PropertyStatus::loading;
  std::optional<PropertyDef> property;  // as last loaded
  std::optional<PropertyDraft> draft;
  std::optional<PropertyDraft> savedDraft;  // the draft as loaded
  std::int64_t legacyCount = 0;
  // Stored values the draft's type would not convert (they would move to
  // the legacy value).
  std::int64_t lostCount = 0;
  // Raised at every saved or failed outcome, so a repeated one is new.
  int outcomeSerial = 0;
  std::optional<RelationTargetInfo> relationInfo;

  bool isDirty() const { return draft && (!savedDraft || !(*draft == *savedDraft)); }
  friend bool operator==(const PropertyState&, const PropertyState&) = default;
};

struct LoadProperty {};
struct RenameDraft {
  std::string name;  // as typed
};
struct ChangeDraftType {
  PropertyType type = PropertyType::text;
};
struct SetDraftConfig {
  std::string key;
  std::optional<nlohmann::ordered_json> value;  // none removes the key
};
struct AddDraftOption {
  std::string name;
  std::optional<StatusGroup> statusGroup;
};
struct ReplaceDraftOption {
  int index = 0;
  OptionDraft option;
};
struct StepDraftOption {
  int index = 0;
  int step = 0;  // +1 or -1
};
struct MoveDraftOption {
  int from = 0;
  int to = 0;  // the drop position, counted before the move
};
struct SaveProperty {};
struct DiscardLegacyValues {};
struct DeleteProperty {};

class PropertyController : public StateHolder<PropertyState> {
 public:
  // Borrows both, which must outlive it.
  PropertyController(std::string propertyUid, PropertyReads& reads, const CollectionService& service);
  ~PropertyController();

  const std::string& propertyUid() const { return propertyUid_; }

  QCoro::Task<void> send(LoadProperty event);
  void send(RenameDraft event);
  QCoro::Task<void> send(ChangeDraftType event);
  void send(SetDraftConfig event);
  void send(AddDraftOption event);
  void send(ReplaceDraftOption event);
  void send(StepDraftOption event);
  void send(MoveDraftOption event);
  QCoro::Task<void> send(SaveProperty event);
  QCoro::Task<void> send(DiscardLegacyValues event);
  QCoro::Task<void> send(DeleteProperty event);

  // Starts the handling of an event and returns at once.
  template <typename Event>
  void add(Event event) {
    if (!closed_) startCollectionEvent(scope(), [this](auto e) { return send(std::move(e)); }, std::move(event));
  }

  // The undo of a deletion; works after the dialog has gone.
  QCoro::Task<void> restoreProperty();
  // The entries that keep a legacy value of the property.
  QCoro::Task<std::vector<Page>> pagesWithLegacyValues();

  void close() { closed_ = true; }

 private:
  // With `legacyCount` known (after a save) it is not counted again.
  QCoro::Task<void> load(std::optional<std::int64_t> legacyCount = std::nullopt);
  void publish(PropertyState next);
  // The draft edited by `edit`, status ready; nothing without a draft.
  template <typename Edit>
  void editDraft(Edit edit);
  void outcomeFailed(const std::exception& error);

  std::string propertyUid_;
  PropertyReads& reads_;
  const CollectionService& service_;
  int typeRequests_ = 0;
  // The draft's type change as worked out for its count; a save of that
  // change converts from it while the database has not changed since.
  std::shared_ptr<PreparedTypeChange> prepared_;
  bool closed_ = false;
};

}  // namespace vellumo
