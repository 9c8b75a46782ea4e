// The trash screen's two writes: restoring a page's group with its notice,
// and emptying the trash.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

#include "store/pages/page.h"
#include "store/pages/page_title.h"

namespace vellumo {

class ActionHost;
class AppDatabase;
class PageTrash;
class PurgeTrash;

struct RestoreTexts {
  PageTitleTexts titles;
  std::string restored;  // "Page restored"
  std::string backIn;    // "It's back in " (followed by the parent's name and ".")
};

class TrashFlows {
 public:
  // Borrows all four, which must outlive this object.
  TrashFlows(PageTrash& trash, PurgeTrash& purge, AppDatabase& database, ActionHost& host)
      : trash_(trash), purge_(purge), database_(database), host_(host) {}

  // Restores the group `page` belongs to (its trash root, else itself),
  // guarded: a failure shows the generic notice and answers none. On success
  // answers the notice naming where the root is back: its parent, or the
  // top level.
  QCoro::Task<std::optional<std::string>> restore(QPointer<QObject> view, Page page, RestoreTexts texts);
  // Deletes every current trash group for good; answers how many roots went.
  QCoro::Task<int> emptyTrash();

 private:
  PageTrash& trash_;
  PurgeTrash& purge_;
  AppDatabase& database_;
  ActionHost& host_;
};

}  // namespace vellumo
