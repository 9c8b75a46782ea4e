// NewCollectionController: the state holder of the new-collection dialog.
//
// It creates a blank collection or one from a starter, once: an event that
// arrives while a creation runs, or after one succeeded, does nothing. A
// failure leaves nothing behind and raises outcomeSerial, so that the
// dialog tells each failure; a later event may try again.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "collections/screen/collection_events.h"
#include "model/collections/starter_kind.h"
#include "model/collections/starter_texts.h"
#include "platform/state_holder.h"
#include "store/pages/page.h"

namespace vellumo {

class CollectionStarters;
class CreateCollectionPage;

enum class NewCollectionStatus { idle, creating, created, failed };

struct NewCollectionState {
  NewCollectionStatus status = NewCollectionStatus::idle;
  std::optional<Page> page;  // the created collection
  // Raised by one with each failure.
  int outcomeSerial = 0;
  friend bool operator==(const NewCollectionState&, const NewCollectionState&) = default;
};

// An untitled collection whose one table view is named `viewName`.
struct CreateBlankCollection {
  std::string viewName;
  std::optional<std::string> parentUid;
};
struct CreateStarterCollection {
  StarterKind kind = StarterKind::tasks;
  StarterTexts texts;
  std::optional<std::string> parentUid;
  // Projects only: the existing tasks collection to link to.
  std::optional<std::string> link;
};

class NewCollectionController : public StateHolder<NewCollectionState> {
 public:
  // Borrows both, which must outlive it.
  NewCollectionController(CreateCollectionPage& blank, CollectionStarters& starters)
      : blank_(blank), starters_(starters) {}

  QCoro::Task<void> send(CreateBlankCollection event);
  QCoro::Task<void> send(CreateStarterCollection event);

  template <typename Event>
  void add(Event event) {
    startCollectionEvent(scope(), [this](auto e) { return send(std::move(e)); }, std::move(event));
  }

  // The tasks collection a new projects collection may link to: the first
  // live one made by the tasks starter, or none.
  QCoro::Task<std::optional<Page>> findTasksCollection();

 private:
  // Whether an event may start a creation now; if so, the state is creating.
  bool begin();
  template <typename MakeTask>
  QCoro::Task<void> run(MakeTask make);

  CreateCollectionPage& blank_;
  CollectionStarters& starters_;
};

}  // namespace vellumo
