// WorkspaceRootState: the collaborators of one workspace screen, made when
// the screen is built and gone with it — the tabs controller (sent
// LoadTabs at once), the screen's page navigator, the sidebar's tree
// controller (sent its load at once), the page actions and the open page
// editors where the program has them, and the opener of links that came
// from outside.
//
// Each collaborator is asked for once, when the state is made. The page
// actions open what they create through this screen's navigator.
//
// UI thread only.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

#include "platform/provider.h"
#include "platform/state_holder.h"
#include "platform/task_scope.h"
#include "shell/page_navigator.h"

namespace vellumo {

class AppDatabase;
class Clock;
class IncomingLinksOpener;
class IncomingLinksService;
class OpenEditorCache;
class PageActions;
class SidebarTreeController;
class StorePageRecords;
class TabsController;

// Whether the workspace is on screen and whether the lock covers it: the
// links from outside wait for both.
struct WorkspaceRootStatus {
  bool shown = false;
  bool locked = false;
  friend bool operator==(const WorkspaceRootStatus&, const WorkspaceRootStatus&) = default;
};

class WorkspaceRootState final : public StateHolder<WorkspaceRootStatus> {
 public:
  struct Services {
    Provider<AppDatabase> database;
    Provider<Clock> clock;
    Provider<TabsController> tabs;
    Provider<SidebarTreeController> sidebar;
    Provider<PageActions> pageActions;
    Provider<OpenEditorCache> editors;
    // The service is kept by whoever provides it.
    Provider<IncomingLinksService> incomingLinks;
  };

  explicit WorkspaceRootState(const Services& services);
  ~WorkspaceRootState();

  TabsController& tabs() { return *tabs_; }
  PageNavigator& navigator() { return *navigator_; }
  SidebarTreeController& sidebar() { return *sidebar_; }
  PageActions* pageActions() const { return pageActions_.get(); }
  OpenEditorCache* editors() const { return editors_.get(); }

  // Where a backup archive opened from outside goes once the screen shows,
  // unlocked; without one it stays unopened.
  void setOfferRestore(std::function<void(const QString& path)> offer) { offerRestore_ = std::move(offer); }

  // The links from outside open once the screen shows, unlocked.
  // After this computer's data was cleared (a sign-out): the active tab
  // shows a valid view of the emptied workspace, its route again, or a new
  // tab in place of a page or collection that went with the data.
  void reopenCurrentTab();
  void setShown(bool shown);
  void setLocked(bool locked);

 private:
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<TabsController> tabs_;
  std::unique_ptr<StorePageRecords> records_;
  std::unique_ptr<PageNavigator> navigator_;
  std::shared_ptr<SidebarTreeController> sidebar_;
  std::shared_ptr<PageActions> pageActions_;
  std::shared_ptr<OpenEditorCache> editors_;
  IncomingLinksOpener* links_ = nullptr;
  std::function<void(const QString&)> offerRestore_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
