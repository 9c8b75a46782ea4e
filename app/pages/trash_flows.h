// The trash screen's two writes: restoring a page's group with its notice,
// and emptying the trash.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

#include "platform/state_holder.h"
#include "store/pages/page.h"
#include "store/pages/page_title.h"

namespace vellumo {

class ActionHost;
class PageReader;
class PageTrash;
class PurgeTrash;

struct RestoreTexts {
  PageTitleTexts titles;
  std::string restored;  // "Page restored"
  std::string backIn;    // "It's back in " (followed by the parent's name and ".")
};

// Every finished restore or emptying makes a new state.
struct TrashFlowsState {
  // The notice of the last restore naming where the root is back (its
  // parent, or the top level); none after a failure or a gone view.
  std::optional<std::string> restoredNotice;
  // How many roots the last emptying deleted.
  int emptiedRoots = 0;
};

// Restore the group `page` belongs to (its trash root, else itself),
// guarded: a failure shows the generic notice.
struct TrashRestoreRequested {
  QPointer<QObject> view;
  Page page;
  RestoreTexts texts;
};
// Delete every current trash group for good.
struct TrashEmptyRequested {};

class TrashFlows : public StateHolder<TrashFlowsState> {
 public:
  // Borrows all four, which must outlive this object.
  TrashFlows(PageTrash& trash, PurgeTrash& purge, PageReader& reader, ActionHost& host)
      : trash_(trash), purge_(purge), reader_(reader), host_(host) {}

  QCoro::Task<void> send(TrashRestoreRequested event);
  QCoro::Task<void> send(TrashEmptyRequested event);

 private:
  PageTrash& trash_;
  PurgeTrash& purge_;
  PageReader& reader_;
  ActionHost& host_;
};

}  // namespace vellumo
