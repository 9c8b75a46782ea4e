// CollectionViewController: the state holder of one open collection screen.
//
// It loads the collection page, its schema, templates and ancestors, picks
// the active view, runs the view's query and publishes it all as one
// CollectionViewState; it turns the screen's actions into writes and their
// failures into notices, and loads again after every committed write.
//
// Loads never overlap: changes that arrive during a load are merged into
// one more load. The data-change tick delivered on subscription starts none.
// Handlers of different events may interleave at their waits; after close()
// nothing is emitted any more.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/collections/collection_view_config.h"
#include "model/properties/property_value.h"
#include "collections/screen/collection_events.h"
#include "collections/screen/collection_view_state.h"
#include "model/collections/view_type.h"
#include "platform/state_holder.h"
#include "store/engine/watched_query.h"

namespace vellumo {

class AddCollectionEntry;
class CollectionDefaultTemplate;
class CollectionViewReads;
class CreateCollectionEntry;
class MovePage;
class PendingTimer;
class RenamePage;
class TimerSource;
class UpdateCellValue;
class ViewService;

struct LoadCollection {
  std::optional<std::string> viewUid;
};
struct ReloadEntries {};
struct ShowSkeleton {};
struct SelectView {
  std::string viewUid;
};
struct UpdateViewConfig {
  CollectionViewConfig config;  // for the active view
};
struct SetSearchText {
  std::optional<std::string> text;  // none closes the search
};
struct ToggleGroup {
  std::string groupKey;
};
struct AddEntry {
  std::function<void(const Page&)> done;  // the new entry, once made
  std::optional<std::string> templateUid;
};
struct SetEntryValue {
  std::string pageUid;
  std::string propertyUid;
  std::optional<PropertyValue> value;  // none clears it
};
struct MoveEntry {
  std::string pageUid;
  std::optional<std::string> afterUid;  // none: first place
};
struct AddView {
  std::string name;
  ViewType type = ViewType::table;
};
struct RenameView {
  std::string viewUid;
  std::string name;
};
struct ChangeViewType {
  std::string viewUid;
  ViewType type = ViewType::table;
};
struct DuplicateView {
  std::string sourceViewUid;
  std::string name;
};
struct DeleteView {
  std::string viewUid;
};
struct RestoreView {
  std::string viewUid;
};
struct RenameCollection {
  std::string title;
};
struct RenameEntry {
  std::string pageUid;
  std::string title;
};
struct SetDefaultTemplate {
  std::optional<std::string> templateUid;  // none clears it
};
struct CreateTemplate {
  std::function<void(const Page&)> done;
};

// The writes the holder's actions go through; all borrowed, and must
// outlive the holder.
struct CollectionViewWrites {
  AddCollectionEntry& addEntry;
  CreateCollectionEntry& createEntry;
  UpdateCellValue& updateCell;
  MovePage& movePage;
  RenamePage& renamePage;
  ViewService& views;
  CollectionDefaultTemplate& defaultTemplate;
};

class CollectionViewController : public StateHolder<CollectionViewState> {
 public:
  static constexpr std::chrono::milliseconds kSlowLoading{300};

  // Borrows the reads, the writes and the timers, which must outlive it.
  CollectionViewController(std::string collectionUid, CollectionViewReads& reads, CollectionViewWrites writes,
                           TimerSource& timers);
  ~CollectionViewController();

  const std::string& collectionUid() const { return collectionUid_; }
  bool isClosed() const { return closed_; }

  QCoro::Task<void> send(LoadCollection event);
  QCoro::Task<void> send(ReloadEntries event);
  void send(ShowSkeleton event);
  QCoro::Task<void> send(SelectView event);
  QCoro::Task<void> send(UpdateViewConfig event);
  QCoro::Task<void> send(SetSearchText event);
  void send(ToggleGroup event);
  QCoro::Task<void> send(AddEntry event);
  QCoro::Task<void> send(SetEntryValue event);
  QCoro::Task<void> send(MoveEntry event);
  QCoro::Task<void> send(AddView event);
  QCoro::Task<void> send(RenameView event);
  QCoro::Task<void> send(ChangeViewType event);
  QCoro::Task<void> send(DuplicateView event);
  QCoro::Task<void> send(DeleteView event);
  QCoro::Task<void> send(RestoreView event);
  QCoro::Task<void> send(RenameCollection event);
  QCoro::Task<void> send(RenameEntry event);
  QCoro::Task<void> send(SetDefaultTemplate event);
  QCoro::Task<void> send(CreateTemplate event);

  // Starts the handling of an event and returns at once; what it writes
  // and loads arrives as later states. A screen adds its events this way.
  template <typename Event>
  void add(Event event) {
    if (!closed_) startCollectionEvent(scope(), [this](auto e) { return send(std::move(e)); }, std::move(event));
  }

  // Cancels the timer and the data-change watch; no later event is handled.
  void close();

  // Loads run so far (for tests and benchmarks).
  int loadCount() const { return loads_; }

 private:
  QCoro::Task<void> reload();
  QCoro::Task<void> load();
  // Loads the rest of a result shown with only its first rows, and shows it.
  QCoro::Task<void> completeEntries(std::string uid, std::shared_ptr<const EntryQueryResult> partial);
  // Runs `action`; a failure is logged (unless typed) and told as a notice.
  QCoro::Task<void> guarded(std::function<QCoro::Task<void>()> action);
  QCoro::Task<void> saveView(CollectionView view);
  void failed(const std::exception& error);
  void notify(CollectionNoticeKind kind, std::optional<std::string> viewUid = std::nullopt);
  // requestedViewUid set, collapsed groups cleared, then a load.
  QCoro::Task<void> showView(std::optional<std::string> viewUid);
  void cancelSlowTimer();
  // The rest of the shown result is no longer wanted.
  void dropRest();
  void publish(CollectionViewState next);

  std::string collectionUid_;
  CollectionViewReads& reads_;
  CollectionViewWrites writes_;
  TimerSource& timers_;
  int noticeCounter_ = 0;
  bool running_ = false;
  bool again_ = false;
  bool closed_ = false;
  int loads_ = 0;
  std::unique_ptr<PendingTimer> slowTimer_;
  // Whether the rest of the shown result is still to be loaded.
  std::shared_ptr<bool> restWanted_;
  WatchSubscription watch_;
};

}  // namespace vellumo
