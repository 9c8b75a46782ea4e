// PropertiesController: the state holder of a collection's properties
// panel.
//
// It lists the collection's live properties in their order, loads again
// after every committed write, and carries out the panel's commands
// (reorder by drag, move up or down, hide in every view, delete) through
// the collection service. Each outcome reaches the panel as a notice; a
// deletion's notice carries the property for the undo. A reorder shows
// the new order at once, before the store confirms it.
//
// Loads may overlap; the latest one started decides the state. After
// close() nothing is emitted any more.
#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/collections/property_def.h"
#include "collections/screen/collection_events.h"
#include "platform/state_holder.h"
#include "store/engine/watched_query.h"
#include "store/pages/page.h"

namespace vellumo {

class CollectionService;
class PropertyReads;

enum class PropertiesStatus { loading, ready, notFound };
enum class PropertiesNoticeKind { deleted, hidden, failed };

// The panel shows each notice once, by id; ids count up from 1 per holder.
struct PropertiesNotice {
  int id = 0;
  PropertiesNoticeKind kind = PropertiesNoticeKind::failed;
  std::optional<std::string> propertyUid;
  friend bool operator==(const PropertiesNotice&, const PropertiesNotice&) = default;
};

struct PropertiesState {
  PropertiesStatus status = PropertiesStatus::loading;
  std::optional<Page> collection;
  std::vector<PropertyDef> properties;  // in panel order
  std::optional<PropertiesNotice> notice;
  friend bool operator==(const PropertiesState&, const PropertiesState&) = default;
};

struct WatchProperties {};
struct ReloadProperties {};
struct DeleteListedProperty {
  std::string propertyUid;
};
struct HidePropertyEverywhere {
  std::string propertyUid;
};
struct ReorderProperties {
  std::vector<std::string> propertyUids;  // in the new order
};
struct MoveProperty {
  std::string propertyUid;
  int delta = 0;
};

class PropertiesController : public StateHolder<PropertiesState> {
 public:
  // Borrows both, which must outlive it.
  PropertiesController(std::string collectionUid, PropertyReads& reads, const CollectionService& service);
  ~PropertiesController();

  const std::string& collectionUid() const { return collectionUid_; }

  QCoro::Task<void> send(WatchProperties event);
  QCoro::Task<void> send(ReloadProperties event);
  QCoro::Task<void> send(DeleteListedProperty event);
  QCoro::Task<void> send(HidePropertyEverywhere event);
  QCoro::Task<void> send(ReorderProperties event);
  QCoro::Task<void> send(MoveProperty event);

  template <typename Event>
  void add(Event event) {
    if (!closed_) startCollectionEvent(scope(), [this](auto e) { return send(std::move(e)); }, std::move(event));
  }

  // Cancels the data-change watch; no later event is handled.
  void close();

 private:
  QCoro::Task<void> load();
  // Runs `action`; a failure is logged (unless typed) and told as a notice.
  QCoro::Task<bool> guarded(std::function<QCoro::Task<void>()> action);
  void notify(PropertiesNoticeKind kind, std::optional<std::string> propertyUid);
  void publish(PropertiesState next);

  std::string collectionUid_;
  PropertyReads& reads_;
  const CollectionService& service_;
  int noticeCounter_ = 0;
  int loadsStarted_ = 0;
  bool closed_ = false;
  WatchSubscription watch_;
};

}  // namespace vellumo
