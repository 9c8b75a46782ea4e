// TabsController: the single owner of the workspace arrangement. Every
// change to tabs, panes and pane histories arrives as an event; after each
// change the controller publishes the new state, watches the record of
// every page a pane shows, and saves the arrangement.
//
// The open rules live here: a single open goes to the reusable preview tab,
// a repeated open makes it a normal tab, a place already shown is brought
// to the front instead of opening twice, and a split tab navigates inside
// its focused pane. Events that do not apply to the current state change
// nothing and publish nothing.
//
// UI thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QObject>

#include "platform/state_holder.h"
#include "platform/task_scope.h"
#include "shell/tabs_events.h"
#include "shell/tabs_state.h"

namespace vellumo {

class PageRecordWatch;
class PageRecords;
class TabsPrefs;

// Its state is the arrangement; a listener hears each state that differs
// from the one before.
class TabsController : public QObject, public StateHolder<TabsState> {
  Q_OBJECT

 public:
  // Both must outlive the controller.
  TabsController(TabsPrefs& prefs, PageRecords& pages, QObject* parent = nullptr);
  ~TabsController() override;

  using StateHolder<TabsState>::state;
  void send(const TabsEvent& event);
  // True while the newest state is still being written to the preferences.
  bool saving() const;

 private:
  struct Handler;
  friend struct Handler;

  // Publishes, re-synchronises the page watches and starts the save.
  void emitAndSave(TabsState next);
  void publish(TabsState next);
  void syncPageWatches();
  void applyLoaded(const struct TabsSnapshot& snapshot);

  TabsPrefs& prefs_;
  PageRecords& pages_;
  std::map<std::string, std::unique_ptr<PageRecordWatch>> watches_;
  std::optional<std::string> backgroundAnchor_;
  std::optional<std::string> lastBackgroundTab_;
  // Lets a load that finishes after the controller is gone do nothing.
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
